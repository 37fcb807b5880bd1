#ifndef VELA_CIM_XML_XML_WRITER_H
#define VELA_CIM_XML_XML_WRITER_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace cim {
namespace xml {

// Writes `text` escaped for element content and attribute values alike, so
// that every character survives a conforming parser:
//   < > & " '            as &lt; &gt; &amp; &quot; &apos;
//   line feed, tab, CR   as &#10; &#9; &#13; (parsers normalise raw ones away)
//   a space at either end of `text`, or in a run of two or more, as &#32;
//                        (servers trim and collapse raw ones)
// Every other byte, non-ASCII UTF-8 included, is copied as it is: servers
// refuse character references above 127. Invalid UTF-8 is passed through.
// Throws: CIMXMLEncodeException for NUL and the other control characters
// below 0x20, which XML 1.0 cannot carry even as references.
//
// Builds one XML document. Not synchronised; one per message.
//
//   XmlWriter w;
//   w.open("PROPERTY"); w.attribute("NAME", name); w.endStartTag();
//   ...; w.close("PROPERTY");
//   std::string document = w.finish();
//
// A message is hundreds of small pieces (a '<', a name, an attribute's
// quotes); each goes into a buffer the writer sizes itself, with one
// capacity check inline, instead of a call into std::string per piece.
class XmlWriter {
 public:
  // `expected`: the size the document is likely to reach; the buffer grows
  // past it as needed.
  explicit XmlWriter(std::size_t expected = 1024) { m_buffer.resize(expected); }
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // "<name"; follow with attribute() calls and endStartTag() or endEmpty().
  void open(const char* name) {
    put('<');
    put(name);
  }
  // ` name="value"`, the value escaped.
  void attribute(const char* name, std::string_view value) {
    put(' ');
    put(name);
    put("=\"", 2);
    text(value);
    put('"');
  }
  void endStartTag() { put('>'); }
  void endEmpty() { put("/>", 2); }
  // "<name>" for an element without attributes.
  void start(const char* name) {
    open(name);
    endStartTag();
  }
  // "</name>".
  void close(const char* name) {
    put("</", 2);
    put(name);
    put('>');
  }
  // Escaped character data.
  void text(std::string_view value);
  // Markup written as it is (the XML declaration).
  void raw(std::string_view markup) { put(markup.data(), markup.size()); }
  // The whole element <name>value</name>.
  void textElement(const char* name, std::string_view value) {
    start(name);
    text(value);
    close(name);
  }

  // The document written so far; the writer is empty afterwards.
  std::string finish() {
    m_buffer.resize(m_size);
    m_size = 0;
    return std::move(m_buffer);
  }

 private:
  void put(char c) {
    if (m_size == m_buffer.size()) grow(1);
    m_buffer[m_size++] = c;
  }
  void put(const char* bytes, std::size_t n) {
    if (n > m_buffer.size() - m_size) grow(n);
    std::memcpy(&m_buffer[m_size], bytes, n);
    m_size += n;
  }
  void put(const char* name) { put(name, std::strlen(name)); }
  // Makes room for `n` more bytes.
  void grow(std::size_t n);

  // Bytes [0, m_size) are the document; the rest is room to write into.
  std::string m_buffer;
  std::size_t m_size = 0;
};

}  // namespace xml
}  // namespace cim

#endif
