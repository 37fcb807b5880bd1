/*
 * Escapes text in one pass over its bytes, driven by a table built once at static initialisation
 * that gives each byte a class. Bytes that may stay as they are pile up into a run; the run is
 * written in one piece when a byte needs a replacement, or when the text ends. Larger buffers come
 * from grow(), which the inline put() calls in the header reach when room runs out.
 */
#include "xml/XmlWriter.h"

#include <algorithm>
#include <cstdio>

#include "xml/CIMXMLCodec.h"

namespace cim {
namespace xml {

namespace {

// What a byte needs: copied, a fixed replacement, a space that depends on its
// neighbours, or refused.
enum ByteClass : unsigned char { kCopy, kReplace, kSpace, kRefuse };

struct EscapeTable {
  ByteClass cls[256];
  const char* replacement[256];
  EscapeTable() {
    for (int b = 0; b < 256; ++b) {
      cls[b] = b < 0x20 ? kRefuse : kCopy;
      replacement[b] = nullptr;
    }
    const struct {
      unsigned char byte;
      const char* text;
    } fixed[] = {{'<', "&lt;"},    {'>', "&gt;"},   {'&', "&amp;"}, {'"', "&quot;"},
                 {'\'', "&apos;"}, {'\n', "&#10;"}, {'\t', "&#9;"}, {'\r', "&#13;"}};
    for (const auto& f : fixed) {
      cls[f.byte] = kReplace;
      replacement[f.byte] = f.text;
    }
    cls[static_cast<unsigned char>(' ')] = kSpace;
  }
};

const EscapeTable kTable;

[[noreturn]] void refuse(unsigned char byte, std::size_t offset) {
  char code[8];
  std::snprintf(code, sizeof code, "%04X", byte);
  throw CIMXMLEncodeException(std::string("the control character U+") + code + " at byte " +
                              std::to_string(offset) +
                              " cannot be carried by XML 1.0, even as a character reference");
}

}  // namespace

void XmlWriter::text(std::string_view value) {
  const std::size_t n = value.size();
  std::size_t copyFrom = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char byte = static_cast<unsigned char>(value[i]);
    const ByteClass cls = kTable.cls[byte];
    if (cls == kCopy) continue;
    if (cls == kSpace) {
      // A space stays raw only between two neighbours that are not spaces: "a b" is copied, while
      // "a  b" becomes "a&#32;&#32;b" because each space sees the other.
      const bool keepRaw = i > 0 && i + 1 < n && value[i - 1] != ' ' && value[i + 1] != ' ';
      if (keepRaw) continue;
    }
    if (cls == kRefuse) refuse(byte, i);
    put(value.data() + copyFrom, i - copyFrom);
    put(cls == kSpace ? "&#32;" : kTable.replacement[byte]);
    copyFrom = i + 1;
  }
  put(value.data() + copyFrom, n - copyFrom);
}

// Doubling keeps the number of reallocations low; the second operand covers a piece larger than
// that, and a buffer of size 0, which doubling would leave at 0.
void XmlWriter::grow(std::size_t n) { m_buffer.resize(std::max(2 * m_buffer.size(), m_size + n)); }

}  // namespace xml
}  // namespace cim
