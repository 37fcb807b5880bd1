#ifndef VELA_CIM_XML_XML_WRITER_H
#define VELA_CIM_XML_XML_WRITER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace cim {
namespace xml {

// Appends `text` to `out` escaped for element content and attribute values
// alike, so that every character survives a conforming parser:
//   < > & " '            as &lt; &gt; &amp; &quot; &apos;
//   line feed, tab, CR   as &#10; &#9; &#13; (parsers normalise raw ones away)
//   a space at either end of `text`, or in a run of two or more, as &#32;
//                        (servers trim and collapse raw ones)
// Every other byte, non-ASCII UTF-8 included, is copied as it is: servers
// refuse character references above 127. Invalid UTF-8 is passed through.
// Throws: CIMXMLEncodeException for NUL and the other control characters
// below 0x20, which XML 1.0 cannot carry even as references.
void appendEscaped(std::string& out, std::string_view text);

// Builds one XML document in a string. Not synchronised; one per message.
//
//   XmlWriter w(out);
//   w.open("PROPERTY"); w.attribute("NAME", name); w.endStartTag();
//   ...; w.close("PROPERTY");
class XmlWriter {
 public:
  explicit XmlWriter(std::string& out) : m_out(out) {}
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // "<name"; follow with attribute() calls and endStartTag() or endEmpty().
  void open(const char* name) {
    m_out += '<';
    m_out += name;
  }
  // ` name="value"`, the value escaped.
  void attribute(const char* name, std::string_view value);
  void endStartTag() { m_out += '>'; }
  void endEmpty() { m_out += "/>"; }
  // "<name>" for an element without attributes.
  void start(const char* name) {
    open(name);
    endStartTag();
  }
  // "</name>".
  void close(const char* name) {
    m_out += "</";
    m_out += name;
    m_out += '>';
  }
  // Escaped character data.
  void text(std::string_view value) { appendEscaped(m_out, value); }
  // Markup written as it is (the XML declaration).
  void raw(std::string_view markup) { m_out.append(markup.data(), markup.size()); }
  // The whole element <name>value</name>.
  void textElement(const char* name, std::string_view value) {
    start(name);
    text(value);
    close(name);
  }

 private:
  std::string& m_out;
};

}  // namespace xml
}  // namespace cim

#endif
