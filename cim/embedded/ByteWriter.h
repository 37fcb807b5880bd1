#ifndef VELA_CIM_EMBEDDED_BYTEWRITER_H
#define VELA_CIM_EMBEDDED_BYTEWRITER_H

#include <cstdint>
#include <string>

namespace cim {
namespace embedded {

// Appends the primitives of the repository's binary encodings to a byte
// string: single bytes, unsigned LEB128 varints, fixed-width little-endian
// integers and varint-length-prefixed byte strings. ByteReader reads them
// back. Not synchronised.
class ByteWriter {
 public:
  void byte(std::uint8_t b) { m_out.push_back(static_cast<char>(b)); }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  void fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void bytes(const std::string& s) {
    varint(s.size());
    m_out += s;
  }
  // As bytes(s) with ASCII letters in lower case: what classKey(s) holds,
  // without building it.
  void lowerCaseBytes(const std::string& s) {
    varint(s.size());
    const std::size_t at = m_out.size();
    m_out += s;
    for (std::size_t i = at; i < m_out.size(); ++i) {
      if (m_out[i] >= 'A' && m_out[i] <= 'Z') m_out[i] = static_cast<char>(m_out[i] - 'A' + 'a');
    }
  }
  // Makes room for `bytes` in all without growing again.
  void reserve(std::size_t bytes) { m_out.reserve(bytes); }

  const std::string& result() const { return m_out; }

 private:
  std::string m_out;
};

}  // namespace embedded
}  // namespace cim

#endif
