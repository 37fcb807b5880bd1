#ifndef VELA_CIM_EMBEDDED_BYTEREADER_H
#define VELA_CIM_EMBEDDED_BYTEREADER_H

#include <cstdint>
#include <string>
#include <string_view>

#include "vela/cim/EmbeddedHandle.h"

namespace cim {
namespace embedded {

// Reads what ByteWriter wrote. Not synchronised.
// Throws (every read): RepositoryException when the input ends early or a
// varint overflows: stored data that is damaged.
class ByteReader {
 public:
  explicit ByteReader(std::string_view in) : m_in(in) {}

  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(m_in[m_pos++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw RepositoryException("stored data is damaged: varint too long");
  }
  std::uint64_t fixed(int bytes) {
    need(bytes);
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_in[m_pos++])) << (8 * i);
    }
    return v;
  }
  std::string bytes() {
    std::uint64_t n = varint();
    need(n);
    std::string s(m_in.substr(m_pos, n));
    m_pos += n;
    return s;
  }
  // A count of items that each take at least one byte: refuses counts that
  // could not fit the rest of the input, so damage cannot make a reader
  // reserve huge vectors.
  std::size_t count() {
    std::uint64_t n = varint();
    need(n);
    return static_cast<std::size_t>(n);
  }
  bool atEnd() const { return m_pos == m_in.size(); }

 private:
  void need(std::uint64_t n) const {
    if (n > m_in.size() - m_pos) throw RepositoryException("stored data is damaged: truncated");
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
};

}  // namespace embedded
}  // namespace cim

#endif
