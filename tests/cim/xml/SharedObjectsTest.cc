// The instances of one reply share the names and values they repeat. Each
// still decodes to exactly what its own text says: a repeated name or text
// under another type, another spelling or another layout makes its own
// object, a value that fails is refused however often the name came before,
// names that the cache cannot hold are made on their own, and changing one
// decoded instance leaves the others as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Describe.h"
#include "MessageBuilders.h"
#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

// <PROPERTY NAME=name TYPE=type><VALUE>text</VALUE></PROPERTY>
std::string namedProperty(const std::string& name, const std::string& type,
                          const std::string& text) {
  return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + text +
         "</VALUE></PROPERTY>";
}

// <KEYBINDING NAME=name><KEYVALUE attributes>text</KEYVALUE></KEYBINDING>
std::string keyBinding(const std::string& name, const std::string& attributes,
                       const std::string& text) {
  return "<KEYBINDING NAME=\"" + name + "\"><KEYVALUE " + attributes + ">" + text +
         "</KEYVALUE></KEYBINDING>";
}

// One VALUE.NAMEDINSTANCE of class C: the key bindings and the properties.
struct Named {
  std::string keys;
  std::string properties;
};

std::string enumeration(const std::vector<Named>& instances) {
  std::string content = "<IRETURNVALUE>";
  for (const Named& n : instances) {
    content += "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"C\">" + n.keys +
               "</INSTANCENAME><INSTANCE CLASSNAME=\"C\">" + n.properties +
               "</INSTANCE></VALUE.NAMEDINSTANCE>";
  }
  return response("EnumerateInstances", content + "</IRETURNVALUE>");
}

const std::string kKey = keyBinding("k", "VALUETYPE=\"string\"", "1");

struct SharingCase {
  const char* what;
  std::vector<Named> instances;
  std::vector<std::string> expected;  // describe() of each decoded instance
};

const std::vector<SharingCase> kSharing = {
    {"a text that comes back after another",
     {{kKey, namedProperty("P", "string", "a")},
      {kKey, namedProperty("P", "string", "a")},
      {kKey, namedProperty("P", "string", "b")},
      {kKey, namedProperty("P", "string", "a")}},
     {"C{P=string:\"a\"} at /ns:C{k=string:\"1\"}", "C{P=string:\"a\"} at /ns:C{k=string:\"1\"}",
      "C{P=string:\"b\"} at /ns:C{k=string:\"1\"}", "C{P=string:\"a\"} at /ns:C{k=string:\"1\"}"}},
    {"the same text as another type",
     {{kKey, namedProperty("P", "uint16", "1")},
      {kKey, namedProperty("P", "string", "1")},
      {kKey, namedProperty("P", "sint64", "1")},
      {kKey, namedProperty("P", "uint16", "1")}},
     {"C{P=uint16:1} at /ns:C{k=string:\"1\"}", "C{P=string:\"1\"} at /ns:C{k=string:\"1\"}",
      "C{P=sint64:1} at /ns:C{k=string:\"1\"}", "C{P=uint16:1} at /ns:C{k=string:\"1\"}"}},
    {"a key and a property of one name, as one value and as two",
     {{keyBinding("P", "VALUETYPE=\"string\"", "x"), namedProperty("P", "string", "x")},
      {keyBinding("P", "VALUETYPE=\"numeric\" TYPE=\"uint8\"", "7"),
       namedProperty("P", "uint8", "7")},
      {keyBinding("P", "VALUETYPE=\"numeric\"", "7"), namedProperty("P", "uint8", "7")},
      {keyBinding("P", "VALUETYPE=\"string\"", "7"), namedProperty("P", "uint8", "7")}},
     {"C{P=string:\"x\"} at /ns:C{P=string:\"x\"}", "C{P=uint8:7} at /ns:C{P=uint8:7}",
      "C{P=uint8:7} at /ns:C{P=numeric:7}", "C{P=uint8:7} at /ns:C{P=string:\"7\"}"}},
    {"one name in two spellings keeps each",
     {{keyBinding("Name", "", "n"), namedProperty("Name", "string", "v")},
      {keyBinding("NAME", "", "n"), namedProperty("NAME", "string", "v")}},
     {"C{Name=string:\"v\"} at /ns:C{Name=string:\"n\"}",
      "C{NAME=string:\"v\"} at /ns:C{NAME=string:\"n\"}"}},
    {"the same number in another layout, and a text in pieces",
     {{kKey, namedProperty("P", "uint16", "5") + namedProperty("Q", "string", "ab")},
      {kKey, namedProperty("P", "uint16", " 5 ") + namedProperty("Q", "string", "<![CDATA[a]]>b")},
      {kKey, namedProperty("P", "uint16", "5") + namedProperty("Q", "string", "a<!-- c -->b")},
      {kKey, namedProperty("P", "uint16", "6") + namedProperty("Q", "string", "ab")}},
     {"C{P=uint16:5;Q=string:\"ab\"} at /ns:C{k=string:\"1\"}",
      "C{P=uint16:5;Q=string:\"ab\"} at /ns:C{k=string:\"1\"}",
      "C{P=uint16:5;Q=string:\"ab\"} at /ns:C{k=string:\"1\"}",
      "C{P=uint16:6;Q=string:\"ab\"} at /ns:C{k=string:\"1\"}"}},
    {"a class name, a property name and a key name spelled alike",
     {{keyBinding("C", "", "C"), namedProperty("C", "string", "C")},
      {keyBinding("C", "", "C"), namedProperty("C", "string", "C")}},
     {"C{C=string:\"C\"} at /ns:C{C=string:\"C\"}", "C{C=string:\"C\"} at /ns:C{C=string:\"C\"}"}},
};

TEST(SharedObjectsTest, EachInstanceIsWhatItsTextSays) {
  for (const SharingCase& c : kSharing) {
    SCOPED_TRACE(c.what);
    const OperationResponse r =
        decodeResponse(Operation::EnumerateInstances, enumeration(c.instances), "ns");
    ASSERT_EQ(r.instances.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(describe(r.instances[i]), c.expected[i]) << "instance " << i;
    }
  }
}

// What one instance decoded first does not let a later one through.
TEST(SharedObjectsTest, ALaterValueIsCheckedOnItsOwn) {
  const struct {
    const char* what;
    std::string first;
    std::string later;
  } kCases[] = {
      {"out of range for the type", namedProperty("P", "uint8", "5"),
       namedProperty("P", "uint8", "300")},
      {"the same text, a type it does not fit", namedProperty("P", "string", "x"),
       namedProperty("P", "uint8", "x")},
      {"the same text, a boolean", namedProperty("P", "uint8", "1"),
       namedProperty("P", "boolean", "1")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string body = enumeration({{kKey, c.first}, {kKey, c.later}});
    EXPECT_THROW(decodeResponse(Operation::EnumerateInstances, body, "ns"), CIMXMLParseException);
  }
}

// Names alike at both ends and of one length (more than the cache keeps
// near one place), in two instances: each property keeps its own name and
// value, whether its name was shared or made on its own.
TEST(SharedObjectsTest, NamesAlikeAtBothEnds) {
  std::string properties;
  std::string expected = "C{";
  for (int i = 0; i < 40; ++i) {
    const std::string name = "AAAAAAAA" + std::to_string(100 + i) + "ZZZZZZZZ";
    properties += namedProperty(name, "uint8", std::to_string(i));
    expected += (i ? ";" : "") + name + "=uint8:" + std::to_string(i);
  }
  expected += "} at /ns:C{k=string:\"1\"}";
  const OperationResponse r = decodeResponse(
      Operation::EnumerateInstances, enumeration({{kKey, properties}, {kKey, properties}}), "ns");
  ASSERT_EQ(r.instances.size(), 2u);
  EXPECT_EQ(describe(r.instances[0]), expected);
  EXPECT_EQ(describe(r.instances[1]), expected);
}

TEST(SharedObjectsTest, ChangingOneInstanceLeavesTheOthers) {
  const std::string properties = namedProperty("SystemName", "string", "host-with-a-long-name") +
                                 namedProperty("Enabled", "uint16", "1");
  OperationResponse r = decodeResponse(
      Operation::EnumerateInstances,
      enumeration({{kKey, properties}, {kKey, properties}, {kKey, properties}}), "ns");
  ASSERT_EQ(r.instances.size(), 3u);
  r.instances[0].setProperty("SystemName", CIMValue("other"));
  r.instances[0].setProperty("Enabled", CIMValue(UInt16(2)));
  r.instances[0].setClassName("D");
  r.instances[2].removeProperty("Enabled");
  EXPECT_EQ(describe(r.instances[0]),
            "D{SystemName=string:\"other\";Enabled=uint16:2} at /ns:C{k=string:\"1\"}");
  EXPECT_EQ(describe(r.instances[1]),
            "C{SystemName=string:\"host-with-a-long-name\";Enabled=uint16:1} at "
            "/ns:C{k=string:\"1\"}");
  EXPECT_EQ(describe(r.instances[2]),
            "C{SystemName=string:\"host-with-a-long-name\"} at /ns:C{k=string:\"1\"}");
}

}  // namespace
}  // namespace xml_test
