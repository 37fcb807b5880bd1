// Strings keep every character on the wire. What a parser or a server would
// change (markup characters, line ends, tabs, edge and repeated spaces) goes
// out escaped; non-ASCII goes out as raw UTF-8, because servers refuse
// character references above 127; what XML 1.0 cannot carry at all (NUL and
// the other control characters but tab, LF, CR) is refused by the encoder.
// Invalid UTF-8 is passed through unchanged both ways: String never
// validates its bytes, and neither does the codec.

#include <gtest/gtest.h>

#include <string>

#include "Describe.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

std::string encodedWith(const CIMValue& value) {
  OperationRequest r;
  r.op = Operation::CreateInstance;
  r.nameSpace = "root/cimv2";
  r.instance = CIMInstance("Vantrel_Text");
  r.instance.setProperty("Text", value);
  return encodeRequest(r);
}

// The character data of the VALUE of property Text, as written.
std::string wireText(const std::string& body) {
  const std::string open = "<PROPERTY NAME=\"Text\" TYPE=\"string\"><VALUE>";
  const std::size_t begin = body.find(open);
  if (begin == std::string::npos) return "(no VALUE in " + body + ")";
  const std::size_t from = begin + open.size();
  return body.substr(from, body.find("</VALUE>", from) - from);
}

String decodedText(const std::string& body) {
  return decodeRequest(body).instance.getPropertyValue("Text").toString();
}

struct EscapeCase {
  const char* what;
  std::string value;
  std::string wire;
};

const EscapeCase kEscapes[] = {
    {"plain", "plain text", "plain text"},
    {"markup characters", "<a href=\"x\">&'</a>",
     "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
    {"text that looks like a reference", "&amp; &#10;", "&amp;amp; &amp;#10;"},
    {"leading space", " a", "&#32;a"},
    {"trailing space", "a ", "a&#32;"},
    {"single inner space kept raw", "a b", "a b"},
    {"double space", "a  b", "a&#32;&#32;b"},
    {"run of spaces", "a   b c", "a&#32;&#32;&#32;b c"},
    {"only spaces", "  ", "&#32;&#32;"},
    {"one space", " ", "&#32;"},
    {"newline", "a\nb", "a&#10;b"},
    {"tab", "a\tb", "a&#9;b"},
    {"carriage return", "a\r\nb", "a&#13;&#10;b"},
    {"non-ASCII as raw UTF-8", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80",
     "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80"},
    {"DEL is an XML character", "a\x7F", "a\x7F"},
    {"invalid UTF-8 passed through", "bad \xFF\xFE \xC3", "bad \xFF\xFE \xC3"},
    {"empty", "", ""},
};

TEST(EscapingTest, EachCharacterGoesOutInTheFormThatSurvives) {
  for (const EscapeCase& c : kEscapes) {
    SCOPED_TRACE(c.what);
    const std::string body = encodedWith(CIMValue(String(c.value)));
    EXPECT_EQ(wireText(body), c.wire);
    EXPECT_EQ(decodedText(body).toStdString(), c.value);
  }
}

// Attribute values go through the same escaping: an ERROR's DESCRIPTION, a
// key's name, a namespace segment.
TEST(EscapingTest, AttributeValuesKeepEveryCharacter) {
  OperationResponse error;
  error.op = Operation::GetInstance;
  error.isError = true;
  error.errorCode = 6;
  error.errorDescription = "CIM_ERR_NOT_FOUND: X.k=\"<v>\" & 'w'\n\ttwo  spaces ";
  const std::string body = encodeResponse(error);
  EXPECT_NE(body.find("DESCRIPTION=\"CIM_ERR_NOT_FOUND: X.k=&quot;&lt;v&gt;&quot; &amp; "
                      "&apos;w&apos;&#10;&#9;two&#32;&#32;spaces&#32;\""),
            std::string::npos)
      << body;
  EXPECT_EQ(decodeResponse(Operation::GetInstance, body, "root/cimv2").errorDescription,
            error.errorDescription);
}

struct RefusedCase {
  const char* what;
  std::string value;
  const char* message;
};

const RefusedCase kRefused[] = {
    {"NUL", std::string("a\0b", 3), "U+0000"}, {"start of heading", "a\x01", "U+0001"},
    {"vertical tab", "\x0B", "U+000B"},        {"form feed", "x\x0C", "U+000C"},
    {"unit separator", "\x1F", "U+001F"},
};

TEST(EscapingTest, CharactersXmlCannotCarryAreRefusedNamingTheProperty) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.what);
    try {
      encodedWith(CIMValue(String(c.value.data(), c.value.size())));
      ADD_FAILURE() << "encoded";
    } catch (const CIMXMLEncodeException& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      EXPECT_NE(m.find("property Text"), std::string::npos) << m;
      EXPECT_NE(m.find("Vantrel_Text"), std::string::npos) << m;
    }
  }
}

TEST(EscapingTest, RefusalReachesKeysArraysAndEmbeddedInstances) {
  const String nul("x\0y", 3);
  CIMInstance inner("Vantrel_Inner");
  inner.setProperty("Deep", CIMValue(nul));
  CIMObjectPath path{CIMName("Vantrel_Keyed")};
  path.addKey("Name", CIMValue(nul));
  OperationRequest del;
  del.op = Operation::DeleteInstance;
  del.nameSpace = "root/cimv2";
  del.path = path;
  EXPECT_THROW(encodeRequest(del), CIMXMLEncodeException);
  EXPECT_THROW(encodedWith(CIMValue(StringArray({"ok", nul}))), CIMXMLEncodeException);
  try {
    encodedWith(CIMValue(inner));
    ADD_FAILURE() << "encoded";
  } catch (const CIMXMLEncodeException& e) {
    EXPECT_NE(std::string(e.what()).find("property Deep"), std::string::npos) << e.what();
  }
}

TEST(EscapingTest, Char16SurrogateIsRefused) {
  EXPECT_THROW(encodedWith(CIMValue(Char16(UInt16(0xD800)))), CIMXMLEncodeException);
}

// Decoding: entity and character references expanded, raw whitespace kept,
// CDATA sections joined to the text around them.
struct DecodeTextCase {
  const char* what;
  const char* wire;
  std::string text;
};

const DecodeTextCase kDecoded[] = {
    {"predefined entities", "&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
    {"decimal character references", "&#233;&#10;&#32;", "\xC3\xA9\n "},
    {"hexadecimal character references", "&#xE9;&#x2192;&#x1F600;",
     "\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80"},
    {"raw spaces and line breaks", "  a\n\tb  ", "  a\n\tb  "},
    {"CR LF normalised to LF", "a\r\nb", "a\nb"},
    {"CDATA section", "<![CDATA[<a> & b]]>", "<a> & b"},
    {"text and CDATA mixed", "x <![CDATA[<y>]]> z", "x <y> z"},
};

TEST(EscapingTest, DecodedTextHasEveryReferenceExpanded) {
  for (const DecodeTextCase& c : kDecoded) {
    SCOPED_TRACE(c.what);
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP><IMETHODRESPONSE "
        "NAME=\"GetInstance\">"
        "<IRETURNVALUE><INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"Text\" TYPE=\"string\"><VALUE>" +
        std::string(c.wire) +
        "</VALUE></PROPERTY></INSTANCE></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE>"
        "</CIM>";
    const OperationResponse r = decodeResponse(Operation::GetInstance, body, "root/cimv2");
    EXPECT_EQ(r.instance.getPropertyValue("Text").toString().toStdString(), c.text);
  }
}

}  // namespace
}  // namespace xml_test
