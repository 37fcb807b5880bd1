// The replies and requests of the four association operations: decoding the
// exchanges a real CIMOM sent (../shared/cimxml-assoc) gives exactly what its
// EXPECTED.md lists; the reply forms it does not show (an empty result
// without IRETURNVALUE, class answers, local paths) decode too; malformed
// replies are refused with a message that says what was wrong; and what this
// codec writes, it reads back.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Describe.h"
#include "Fixtures.h"
#include "MessageBuilders.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using cim::xml::Operation;
using cim::xml::OperationRequest;
using cim::xml::OperationResponse;

std::string assocDir() { return assocCapturedDir(); }

// The tests that read captured files put this first, before any file is opened or any case is
// parsed.
#define SKIP_WITHOUT_ASSOC_CAPTURES() SKIP_WITHOUT_CAPTURED_IN(assocDir())

using vela_test::readFile;

// The namespace the decoder gives to paths that arrive without one: not the
// captures' own, so that a path the XML gave no namespace stays recognisable.
const char kClientNs[] = "client/ns";

// ---- EXPECTED.md's rendering of a decoded reply ----------------------------

std::string indent(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Writes a newline as the two characters \n, so a value that spans lines still fills one entry of
// the rendered list and can match one line of EXPECTED.md.
std::string shownString(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

void renderPath(std::vector<std::string>& out, const CIMObjectPath& path, int at);

std::string scalarText(const CIMValue& v) {
  if (v.getType() == CIMDataType::BOOLEAN) return v.toBool() ? "TRUE" : "FALSE";
  return shownString(v.toString().toStdString());
}

// Appends a heading line at column `at` and each key two columns further in. A key that is itself
// a reference recurses at `at + 4`, so a nested path sits below its key however deep it goes. Keys
// are written in the order getKeys() returns them, which makes key order part of the comparison.
void renderPath(std::vector<std::string>& out, const CIMObjectPath& path, int at) {
  const std::string cls = "class `" + path.getClassName().toStdString() + "`, ";
  // The decoder fills in kClientNs where the XML gave no namespace, so meeting that value here
  // means there was none. A capture that really used "client/ns" would be shown wrongly as
  // INSTANCENAME.
  const bool xmlHadNamespace = path.getNameSpace() != String(kClientNs);
  // The form is worked out from the decoded path: a host makes it INSTANCEPATH, a namespace
  // without a host LOCALINSTANCEPATH, and neither INSTANCENAME. The host has to be tested first,
  // since a path with a host normally has a namespace too and would match the second branch.
  if (!path.getHost().empty()) {
    out.push_back(indent(at) + "INSTANCEPATH: " + cls + "host `" + path.getHost().toStdString() +
                  "`, namespace `" + path.getNameSpace().toStdString() + "`, keys in this order:");
  } else if (xmlHadNamespace) {
    out.push_back(indent(at) + "LOCALINSTANCEPATH: " + cls + "host none, namespace `" +
                  path.getNameSpace().toStdString() + "`, keys in this order:");
  } else {
    out.push_back(indent(at) + "INSTANCENAME: " + cls +
                  "host none, namespace none (not in the XML), keys in this order:");
  }
  for (const CIMProperty& key : path.getKeys()) {
    const CIMValue& v = key.getValue();
    const std::string name = "- `" + key.getName().toString().toStdString() + "` ";
    if (v.getType() == CIMDataType::REFERENCE) {
      out.push_back(indent(at + 2) + name + "reference:");
      renderPath(out, v.toCIMObjectPath(), at + 4);
    } else {
      out.push_back(indent(at + 2) + name + v.getCIMDataType().toString().toStdString() + " `" +
                    scalarText(v) + "`");
    }
  }
}

// Properties are written at column 4 in the order the instance holds them, and the path of a
// reference at column 6, below its property. The instance's own path isn't written here; render()
// puts it in front.
void renderInstance(std::vector<std::string>& out, const CIMInstance& instance) {
  out.push_back("  instance of `" + instance.getClassName().toStdString() +
                "`, properties in this order:");
  for (const CIMProperty& p : instance.getProperties()) {
    const CIMValue& v = p.getValue();
    const std::string name = "    - `" + p.getName().toString().toStdString() + "` ";
    // Asks the property for its type rather than the value, so that a NULL still shows the type it
    // was declared with, such as "reference NULL".
    if (p.getDataType().getType() == CIMDataType::REFERENCE) {
      // Must come before toCIMObjectPath(): a NULL reference has no target to render.
      if (v.isNull()) {
        out.push_back(name + "reference NULL");
        continue;
      }
      const CIMObjectPath target = v.toCIMObjectPath();
      out.push_back(name + "reference to class `" + target.getClassName().toStdString() + "`:");
      renderPath(out, target, 6);
    } else if (v.isNull()) {
      out.push_back(name + p.getDataType().toString().toStdString() + " NULL");
    } else {
      out.push_back(name + p.getDataType().toString().toStdString() + " `" + scalarText(v) + "`");
    }
  }
}

// Turns a decoded reply into the lines EXPECTED.md uses, so that a test can compare two vectors of
// strings. The operation decides which list is read: paths for the two names operations, instances
// for the others. Class answers in r.classes are not rendered, and an empty reply gives just the
// operation line.
std::vector<std::string> render(const OperationResponse& r) {
  std::vector<std::string> out;
  out.push_back(std::string("- operation: ") + cim::xml::operationName(r.op) + " (MESSAGE ID " +
                r.messageId + ")");
  const bool names = r.op == Operation::ReferenceNames || r.op == Operation::AssociatorNames;
  const std::size_t count = names ? r.paths.size() : r.instances.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string item = "- item " + std::to_string(i + 1) + " of " + std::to_string(count);
    if (names) {
      out.push_back(item + " (OBJECTPATH):");
      renderPath(out, r.paths[i], 2);
      continue;
    }
    const CIMInstance& instance = r.instances[i];
    // The element name is inferred from the operation and the decoded host. An association reply
    // whose path lost its host would therefore read VALUE.OBJECTWITHLOCALPATH and differ from the
    // expected line.
    const char* form = r.op == Operation::EnumerateInstances  ? "VALUE.NAMEDINSTANCE"
                       : instance.getPath().getHost().empty() ? "VALUE.OBJECTWITHLOCALPATH"
                                                              : "VALUE.OBJECTWITHPATH";
    out.push_back(item + " (" + form + "), path:");
    renderPath(out, instance.getPath(), 2);
    out.push_back("  and");
    renderInstance(out, instance);
  }
  return out;
}

// ---- EXPECTED.md itself -----------------------------------------------------

// `text` without every " (...)" remark that starts with `opening`.
std::string withoutRemark(std::string text, const std::string& opening) {
  // Each pass erases at least `opening`, so the loop ends, and it searches from the start again to
  // catch further remarks in the line. `opening` begins with the space before the parenthesis: "x
  // (XML attributes a) y" becomes "x y".
  for (std::size_t at; (at = text.find(opening)) != std::string::npos;) {
    // The remark ends at the first ')', so it may not hold a parenthesis of its own. Without any
    // ')' the rest of the line is erased.
    const std::size_t end = text.find(')', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return text;
}

// The lines of each case of EXPECTED.md from its "- operation:" line on,
// without the remarks on XML details a decoder skips (attributes and
// qualifiers), by case name ("50-References-rule-conditions").
std::map<std::string, std::vector<std::string>> expectedCases() {
  std::map<std::string, std::vector<std::string>> cases;
  std::istringstream in(readFile(assocDir() + "/EXPECTED.md"));
  std::string line, current;
  bool started = false;
  while (std::getline(in, line)) {
    // A "### " heading names a case and the lines after it belong to that case, but none is kept
    // until its "- operation:" line. Resetting `started` keeps the introduction of this case from
    // being taken as expected output because an earlier case had already started.
    if (line.compare(0, 4, "### ") == 0) {
      current = line.substr(4);
      started = false;
      continue;
    }
    // A "## " heading ends the current case, so the prose of the next section isn't added to it. A
    // "### " line can't match here, as its third character is '#' and not a space.
    if (line.compare(0, 3, "## ") == 0) current.clear();
    // Blank lines only lay out the document; render() writes none, so keeping them would break the
    // comparison.
    if (current.empty() || line.empty()) continue;
    if (line.compare(0, 13, "- operation: ") == 0) started = true;
    if (!started) continue;
    line = withoutRemark(line, " (XML attributes ");
    line = withoutRemark(line, " (with QUALIFIER ");
    // The map entry is made with the first line kept, so a heading that has no "- operation:" line
    // below it doesn't become a case with nothing expected.
    cases[current].push_back(line);
  }
  return cases;
}

// Takes the text between the first and the second '-'. In "50-References-rule-conditions" begin is
// 3 and the next '-' is at 13, so the 10 characters "References" are looked up. File names must
// keep this number-operation-rest pattern.
Operation operationOfCase(const std::string& name) {
  const std::size_t begin = name.find('-') + 1;
  return cim::xml::operationFromName(name.substr(begin, name.find('-', begin) - begin));
}

TEST(CapturedAssociationRepliesTest, EveryReplyDecodesToWhatExpectedListsInOrder) {
  SKIP_WITHOUT_ASSOC_CAPTURES();
  const auto cases = expectedCases();
  // Counts the cases really compared. If EXPECTED.md were empty or its headings changed form, the
  // loop would check nothing, and without this count the test would still pass.
  int checked = 0;
  for (const auto& c : cases) {
    const std::string& name = c.first;
    if (name[0] == 'S') continue;  // the setup's CreateInstance exchanges
    SCOPED_TRACE(name);
    const std::string body = readFile(assocDir() + "/" + name + ".response.xml");
    // Names the missing file directly; otherwise the empty body would go to the decoder and the
    // failure would look like a decoding problem.
    ASSERT_FALSE(body.empty()) << "no response file for " << name;
    const OperationResponse r =
        cim::xml::decodeResponse(operationOfCase(name), body, String(kClientNs));
    // render() doesn't look at isError, so an error reply has to be stopped here before its lists
    // are compared.
    ASSERT_FALSE(r.isError);
    // Compares whole vectors, so a missing, extra or reordered item, key or property fails just as
    // a wrong value does.
    EXPECT_EQ(c.second, render(r));
    ++checked;
  }
  EXPECT_GT(checked, 0) << "EXPECTED.md lists no case";
}

// The replies to the same question in both forms name the same objects:
// References' associations are ReferenceNames' paths, Associators' objects
// AssociatorNames' paths (host and namespace kept, keys in order).
TEST(CapturedAssociationRepliesTest, ObjectsAndNamesFormsAgree) {
  SKIP_WITHOUT_ASSOC_CAPTURES();
  // The left case returns objects and the right one names, for the same question. The last row
  // sets a second capture of the rule-conditions question against the same names reply as the
  // first row, so it must give the same objects too.
  const std::pair<const char*, const char*> pairs[] = {
      {"50-References-rule-conditions", "52-ReferenceNames-rule-conditions"},
      {"51-References-rule-actions", "53-ReferenceNames-rule-actions"},
      {"54-Associators-rule-conditions", "56-AssociatorNames-rule-conditions"},
      {"55-Associators-rule-actions", "57-AssociatorNames-rule-actions"},
      {"62-References-condition-to-rule", "63-ReferenceNames-condition-to-rule"},
      {"64-Associators-condition-to-rule", "65-AssociatorNames-condition-to-rule"},
      {"66-Associators-action-to-rule", "67-AssociatorNames-action-to-rule"},
      {"68-References-rule-no-filter", "69-ReferenceNames-rule-no-filter"},
      {"70-Associators-rule-no-filter", "71-AssociatorNames-rule-no-filter"},
      {"72-References-rule-conditions-te-chunked", "52-ReferenceNames-rule-conditions"},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.first);
    const OperationResponse objects = cim::xml::decodeResponse(
        operationOfCase(p.first), readFile(assocDir() + "/" + p.first + ".response.xml"),
        String(kClientNs));
    const OperationResponse names = cim::xml::decodeResponse(
        operationOfCase(p.second), readFile(assocDir() + "/" + p.second + ".response.xml"),
        String(kClientNs));
    // Fatal, because the loop indexes both lists by the length of one of them.
    ASSERT_EQ(objects.instances.size(), names.paths.size());
    for (std::size_t i = 0; i < names.paths.size(); ++i) {
      // Compares item by item at the same index, so both replies must list the objects in the same
      // order. Both were decoded with the same fallback namespace, so that can't cause a
      // difference.
      EXPECT_EQ(describe(names.paths[i]), describe(objects.instances[i].getPath()));
    }
  }
}

// The captured requests decode to the filters the README gives each case,
// and what the encoder writes for them decodes the same.
TEST(CapturedAssociationRequestsTest, FiltersDecodeAndSurviveAReencoding) {
  SKIP_WITHOUT_ASSOC_CAPTURES();
  struct Case {
    const char* name;
    const char* assocClass;
    const char* resultClass;
    const char* role;
    const char* resultRole;
    // Stands for two flags, includeQualifiers and includeClassOrigin, since the captures set
    // either both or neither.
    bool qualifiers;
    const char* propertyList;  // joined by ','; null: none
  };
  const char* const kCondAssoc = "Vantrel_PraxetPolicyConditionInPolicyRule";
  const Case cases[] = {
      {"50-References-rule-conditions", "", kCondAssoc, "GroupComponent", "", false, nullptr},
      {"54-Associators-rule-conditions", kCondAssoc, "Vantrel_PraxetPolicyCondition",
       "GroupComponent", "PartComponent", false, nullptr},
      {"56-AssociatorNames-rule-conditions", kCondAssoc, "Vantrel_PraxetPolicyCondition",
       "GroupComponent", "PartComponent", false, nullptr},
      {"58-References-rule-conditions-qualifiers-classorigin", "", kCondAssoc, "GroupComponent", "",
       true, nullptr},
      {"60-References-rule-conditions-propertylist", "", kCondAssoc, "GroupComponent", "", false,
       "GroupNumber"},
      {"68-References-rule-no-filter", "", "", "", "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OperationRequest r =
        cim::xml::decodeRequest(readFile(assocDir() + "/" + c.name + ".request.xml"));
    // Ties the content to the file name: the operation inside the XML must be the one the case is
    // named after.
    EXPECT_EQ(operationOfCase(c.name), r.op);
    EXPECT_EQ("root/assoc", r.nameSpace.toStdString());
    EXPECT_EQ("Vantrel_PraxetPolicyRule", r.path.getClassName().toStdString());
    EXPECT_EQ(4u, r.path.getKeys().size());
    EXPECT_EQ(c.assocClass, r.assocClass.toString().toStdString());
    EXPECT_EQ(c.resultClass, r.resultClass.toString().toStdString());
    EXPECT_EQ(c.role, r.role.toStdString());
    EXPECT_EQ(c.resultRole, r.resultRole.toStdString());
    EXPECT_EQ(c.qualifiers, r.includeQualifiers);
    EXPECT_EQ(c.qualifiers, r.includeClassOrigin);
    // A request without a property list differs from one with an empty list, so the flag is
    // checked apart from the contents. Null in the table means no list at all.
    EXPECT_EQ(c.propertyList != nullptr, r.hasPropertyList);
    if (c.propertyList) {
      // Exactly one name is expected, and being fatal this also guards the [0] below.
      ASSERT_EQ(1u, r.propertyList.size());
      EXPECT_EQ(c.propertyList, r.propertyList[0].toStdString());
    }
    // Compares the described requests and not the XML, so the encoder may lay its text out
    // differently from the captured one as long as the meaning is kept. This also covers fields
    // that the checks above don't name.
    EXPECT_EQ(describe(r), describe(cim::xml::decodeRequest(cim::xml::encodeRequest(r))));
  }
}

// ---- Forms the captures do not show -----------------------------------------

const char kRuleInstanceName[] =
    "<INSTANCENAME CLASSNAME=\"R\"><KEYBINDING NAME=\"n\"><KEYVALUE>r1</KEYVALUE></KEYBINDING>"
    "</INSTANCENAME>";
// Gives host "vm" and namespace root/x, one NAMESPACE element for each segment. The full path
// forms need the host; kLocalNs holds the same namespace without it for the local forms.
const char kHostPath[] =
    "<NAMESPACEPATH><HOST>vm</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
    "<NAMESPACE NAME=\"x\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>";
const char kLocalNs[] =
    "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"x\"/></LOCALNAMESPACEPATH>";
// Its class is R, like the one in kRuleInstanceName. They have to agree, because an instance under
// the path of another class is refused.
const char kRuleInstance[] =
    "<INSTANCE CLASSNAME=\"R\"><PROPERTY NAME=\"n\" TYPE=\"string\"><VALUE>r1</VALUE></PROPERTY>"
    "</INSTANCE>";

// Adds the wrapper apart from the items, so that a table row can also leave it out: "" is a reply
// without IRETURNVALUE, returning("") one that has it but holds nothing.
std::string returning(const std::string& items) {
  return "<IRETURNVALUE>" + items + "</IRETURNVALUE>";
}

TEST(AssociationReplyFormsTest, EachFormDecodesToItsObjectsAndPaths) {
  struct Case {
    const char* what;
    Operation op;
    std::string content;
    std::string expected;  // describe() of the response
  };
  // How describe() shows a path with a host: "//", host, namespace, ':', class and keys. The local
  // form starts with one slash and no host, as in /root/x:R, and a class path has empty braces,
  // R{}.
  const std::string rule = "//vm/root/x:R{n=string:\"r1\"}";
  const Case cases[] = {
      {"no IRETURNVALUE: an empty result", Operation::References, "", "References id=1"},
      {"an empty IRETURNVALUE", Operation::AssociatorNames, returning(""), "AssociatorNames id=1"},
      {"INSTANCEPATH and INSTANCE", Operation::Associators,
       returning(std::string("<VALUE.OBJECTWITHPATH><INSTANCEPATH>") + kHostPath +
                 kRuleInstanceName + "</INSTANCEPATH>" + kRuleInstance + "</VALUE.OBJECTWITHPATH>"),
       "Associators id=1\n  R{n=string:\"r1\"} at " + rule},
      {"LOCALINSTANCEPATH and INSTANCE", Operation::References,
       returning(std::string("<VALUE.OBJECTWITHLOCALPATH><LOCALINSTANCEPATH>") + kLocalNs +
                 kRuleInstanceName + "</LOCALINSTANCEPATH>" + kRuleInstance +
                 "</VALUE.OBJECTWITHLOCALPATH>"),
       "References id=1\n  R{n=string:\"r1\"} at /root/x:R{n=string:\"r1\"}"},
      {"OBJECTPATH holding INSTANCEPATH", Operation::ReferenceNames,
       returning(std::string("<OBJECTPATH><INSTANCEPATH>") + kHostPath + kRuleInstanceName +
                 "</INSTANCEPATH></OBJECTPATH>"),
       "ReferenceNames id=1\n  " + rule},
      {"OBJECTPATH holding CLASSPATH: a class's answer", Operation::AssociatorNames,
       returning(std::string("<OBJECTPATH><CLASSPATH>") + kHostPath +
                 "<CLASSNAME NAME=\"R\"/></CLASSPATH></OBJECTPATH>"),
       "AssociatorNames id=1\n  //vm/root/x:R{}"},
      {"CLASSPATH and CLASS", Operation::Associators,
       returning(std::string("<VALUE.OBJECTWITHPATH><CLASSPATH>") + kHostPath +
                 "<CLASSNAME NAME=\"R\"/></CLASSPATH><CLASS NAME=\"R\" >"
                 "<PROPERTY NAME=\"n\" TYPE=\"string\"></PROPERTY>"
                 "<PROPERTY.REFERENCE NAME=\"g\" REFERENCECLASS=\"G\"></PROPERTY.REFERENCE>"
                 "</CLASS></VALUE.OBJECTWITHPATH>"),
       "Associators id=1\n  class R at //vm/root/x:R{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = cim::xml::operationName(c.op);
    const OperationResponse r =
        cim::xml::decodeResponse(c.op, response(name, c.content), String("client/ns"));
    EXPECT_EQ(c.expected, describe(r));
  }
}

// The description of a class answer in the table above shows only its name and path, so the
// declarations inside it are checked here on the decoded CIMClass itself.
TEST(AssociationReplyFormsTest, AClassAnswerKeepsItsPropertyDeclarations) {
  const OperationResponse r = cim::xml::decodeResponse(
      Operation::References,
      response("References",
               returning(std::string("<VALUE.OBJECTWITHPATH><CLASSPATH>") + kHostPath +
                         "<CLASSNAME NAME=\"A\"/></CLASSPATH><CLASS NAME=\"A\" >"
                         "<QUALIFIER NAME=\"Association\" TYPE=\"boolean\"><VALUE>TRUE</VALUE>"
                         "</QUALIFIER><PROPERTY.REFERENCE NAME=\"GroupComponent\" "
                         "REFERENCECLASS=\"R\"></PROPERTY.REFERENCE>"
                         "<PROPERTY NAME=\"GroupNumber\" TYPE=\"uint16\"></PROPERTY>"
                         "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"></PROPERTY.ARRAY>"
                         "</CLASS></VALUE.OBJECTWITHPATH>")),
      String("client/ns"));
  ASSERT_EQ(1u, r.classes.size());
  const CIMClass& cls = r.classes[0];
  // Follows from the Association qualifier with the value TRUE in the reply.
  EXPECT_TRUE(cls.isAssociation());
  // Fatal, as the checks below index the list. They rely on document order: the reference first,
  // then the uint16, then the array, although each comes from a different element name.
  ASSERT_EQ(3u, cls.getProperties().size());
  EXPECT_EQ(CIMDataType::REFERENCE, cls.getProperties()[0].getDataType().getType());
  EXPECT_EQ("R", cls.getProperties()[0].getReferenceClass().toString().toStdString());
  EXPECT_EQ(CIMDataType::UINT16, cls.getProperties()[1].getDataType().getType());
  EXPECT_TRUE(cls.getProperties()[2].getDataType().isArrayType());
  // The answer must land in `classes` alone; a class that also appeared as an instance would be
  // counted twice by a caller reading both lists.
  EXPECT_TRUE(r.instances.empty());
}

TEST(AssociationReplyFormsTest, MalformedRepliesAreRefusedSayingWhatIsWrong) {
  struct Case {
    const char* what;
    Operation op;
    std::string content;
    // Null marks the one row where the content is fine and the operation name is wrong. Its
    // expected text is filled in inside the loop.
    const char* message;  // a part of the exception's text
  };
  const std::string instancePath =
      std::string("<INSTANCEPATH>") + kHostPath + kRuleInstanceName + "</INSTANCEPATH>";
  const Case cases[] = {
      {"an enumeration's item in a References reply", Operation::References,
       returning(std::string("<VALUE.NAMEDINSTANCE>") + kRuleInstanceName + kRuleInstance +
                 "</VALUE.NAMEDINSTANCE>"),
       "expected VALUE.OBJECTWITHPATH, found VALUE.NAMEDINSTANCE"},
      {"a path without its object", Operation::Associators,
       returning("<VALUE.OBJECTWITHPATH>" + instancePath + "</VALUE.OBJECTWITHPATH>"),
       "VALUE.OBJECTWITHPATH lacks a path or an object"},
      {"a local path in the full form", Operation::References,
       returning(std::string("<VALUE.OBJECTWITHPATH><LOCALINSTANCEPATH>") + kLocalNs +
                 kRuleInstanceName + "</LOCALINSTANCEPATH>" + kRuleInstance +
                 "</VALUE.OBJECTWITHPATH>"),
       "unexpected path LOCALINSTANCEPATH in VALUE.OBJECTWITHPATH"},
      {"an instance of another class than its path", Operation::References,
       returning("<VALUE.OBJECTWITHPATH>" + instancePath +
                 "<INSTANCE CLASSNAME=\"Other\"></INSTANCE></VALUE.OBJECTWITHPATH>"),
       "an instance of Other under the path of class R"},
      {"a class under an instance path", Operation::Associators,
       returning("<VALUE.OBJECTWITHPATH>" + instancePath +
                 "<CLASS NAME=\"R\"></CLASS></VALUE.OBJECTWITHPATH>"),
       "expected INSTANCE, found CLASS"},
      {"a bare INSTANCENAME as a name", Operation::ReferenceNames, returning(kRuleInstanceName),
       "expected OBJECTPATH, found INSTANCENAME"},
      {"an OBJECTPATH holding a local path", Operation::AssociatorNames,
       returning(std::string("<OBJECTPATH><LOCALINSTANCEPATH>") + kLocalNs + kRuleInstanceName +
                 "</LOCALINSTANCEPATH></OBJECTPATH>"),
       "expected INSTANCEPATH or CLASSPATH, found LOCALINSTANCEPATH in OBJECTPATH"},
      {"an INSTANCEPATH without its host", Operation::ReferenceNames,
       returning(std::string("<OBJECTPATH><INSTANCEPATH>") + kLocalNs + kRuleInstanceName +
                 "</INSTANCEPATH></OBJECTPATH>"),
       "expected NAMESPACEPATH"},
      {"a CLASSPATH without a class name", Operation::AssociatorNames,
       returning(std::string("<OBJECTPATH><CLASSPATH>") + kHostPath + "</CLASSPATH></OBJECTPATH>"),
       "CLASSPATH lacks NAMESPACEPATH or CLASSNAME"},
      {"the reply to another operation", Operation::Associators, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For the row with a null message the reply is labelled References while Associators is asked
    // for. Its content is empty, which is a valid empty result, so the name is the only thing left
    // to refuse.
    const std::string name = c.message ? cim::xml::operationName(c.op) : "References";
    const std::string body = response(name, c.content);
    try {
      cim::xml::decodeResponse(c.op, body, String("client/ns"));
      // Reached only when nothing was thrown. An exception of another type isn't caught below and
      // fails the test as well, so the type is part of what is checked.
      ADD_FAILURE() << "decoded";
    } catch (const CIMXMLParseException& e) {
      const std::string expected =
          c.message ? c.message : "a response to \"References\" where one to Associators";
      // Looks for the text anywhere in the message, so the decoder may add context around it. The
      // whole message is printed on failure.
      EXPECT_NE(std::string::npos, std::string(e.what()).find(expected)) << e.what();
    }
  }
}

// An ERROR element and a reply without IRETURNVALUE both carry no objects. The caller can tell
// them apart by isError alone, so the code and the description must arrive with it.
TEST(AssociationReplyFormsTest, AnErrorIsAnErrorNotAnEmptyResult) {
  const OperationResponse r = cim::xml::decodeResponse(
      Operation::Associators,
      response("Associators",
               "<ERROR CODE=\"5\" DESCRIPTION=\"CIM_ERR_INVALID_CLASS: Vantrel_NoSuchClass\"/>"),
      String("client/ns"));
  EXPECT_TRUE(r.isError);
  EXPECT_EQ(5, r.errorCode);
  EXPECT_EQ("CIM_ERR_INVALID_CLASS: Vantrel_NoSuchClass", r.errorDescription.toStdString());
}

// ---- What the codec writes, it reads -----------------------------------------

CIMObjectPath rulePath() {
  CIMObjectPath p(CIMName("R"));
  p.addKey(CIMName("n"), CIMValue(String("r1")));
  return p;
}

TEST(AssociationRoundTripTest, RequestsOfEveryOperationReadBack) {
  struct Case {
    Operation op;
    // A path with keys asks about an instance and one without keys about a class. The last row
    // covers the class form.
    CIMObjectPath object;
  };
  const Case cases[] = {
      {Operation::References, rulePath()},
      {Operation::ReferenceNames, rulePath()},
      {Operation::Associators, rulePath()},
      {Operation::AssociatorNames, rulePath()},
      {Operation::Associators, CIMObjectPath(CIMName("R"))},  // a class
  };
  for (const Case& c : cases) {
    OperationRequest r;
    r.op = c.op;
    r.nameSpace = "root/x";
    r.path = c.object;
    // The fields set depend on the operation: assocClass and resultRole go with the two
    // Associators operations, the qualifier flag and the property list with the two that return
    // objects. resultClass and role are set for all four.
    const bool associators = c.op == Operation::Associators || c.op == Operation::AssociatorNames;
    const bool objects = c.op == Operation::Associators || c.op == Operation::References;
    if (associators) {
      r.assocClass = CIMName("A");
      r.resultRole = "PartComponent";
    }
    r.resultClass = CIMName("M");
    r.role = "GroupComponent";
    if (objects) {
      r.includeQualifiers = true;
      r.hasPropertyList = true;
      r.propertyList.push_back("GroupNumber");
    }
    // The description is the trace as well, so a failure shows which request was being sent round.
    SCOPED_TRACE(describe(r));
    EXPECT_EQ(describe(r), describe(cim::xml::decodeRequest(cim::xml::encodeRequest(r))));
  }
}

TEST(AssociationRoundTripTest, RepliesOfEveryOperationReadBack) {
  // The two paths differ only in the host, which picks the reply form: `full` is to be read back
  // with its host and `local` without one.
  CIMObjectPath full = rulePath();
  full.setNameSpace("root/x");
  full.setHost("server1");
  CIMObjectPath local = rulePath();
  local.setNameSpace("root/x");
  CIMInstance member(CIMName("R"));
  member.setProperty(CIMName("n"), CIMValue(String("r1")));
  // The value is a path itself, so a reference inside an instance goes through the encoder and the
  // decoder too, not just the path the instance is found under.
  member.setProperty(CIMName("g"), CIMValue(local));
  for (Operation op : {Operation::References, Operation::Associators}) {
    for (const CIMObjectPath& path : {full, local}) {
      OperationResponse r;
      r.op = op;
      // Works on a copy, so `member` stays without a path and serves each turn of both loops.
      r.instances.push_back(CIMInstance(member).setPath(path));
      SCOPED_TRACE(describe(r));
      // If the encoder lost the namespace root/x, the decoder would fill in "client/ns" and the
      // two descriptions would differ.
      EXPECT_EQ(describe(r), describe(cim::xml::decodeResponse(op, cim::xml::encodeResponse(r),
                                                               String("client/ns"))));
    }
  }
  for (Operation op : {Operation::ReferenceNames, Operation::AssociatorNames}) {
    OperationResponse r;
    r.op = op;
    r.paths.push_back(full);
    // Has no keys, so it stands for a class. Putting it beside the instance path in one reply
    // checks that each name is written in its own form and read back in order.
    CIMObjectPath cls(CIMName("R"), String("root/x"));
    cls.setHost("server1");
    r.paths.push_back(cls);
    SCOPED_TRACE(describe(r));
    EXPECT_EQ(describe(r), describe(cim::xml::decodeResponse(op, cim::xml::encodeResponse(r),
                                                             String("client/ns"))));
  }
}

// OBJECTPATH takes an INSTANCEPATH or a CLASSPATH, and both need a NAMESPACEPATH with its host.
// The decoder refuses a local path there, so the encoder must throw rather than write a reply that
// can't be read back.
TEST(AssociationRoundTripTest, ANameWithoutAHostCannotBeWrittenAsAnObjectPath) {
  OperationResponse r;
  r.op = Operation::ReferenceNames;
  CIMObjectPath local = rulePath();
  local.setNameSpace("root/x");
  r.paths.push_back(local);
  EXPECT_THROW(cim::xml::encodeResponse(r), cim::xml::CIMXMLEncodeException);
}

}  // namespace
}  // namespace xml_test
