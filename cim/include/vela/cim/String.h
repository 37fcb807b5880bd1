#ifndef VELA_CIM_STRING_H
#define VELA_CIM_STRING_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "vela/cim/Export.h"

namespace cim {

// A string of UTF-8 bytes; the bytes are never validated. A cheap value.
//
// Ordering and equality are byte-wise on unsigned bytes, case-sensitive, like
// strcmp: "B" < "a" < "b" and "a" < "ab". Policy member maps rely on this order.
// Not synchronised: a String is used from one thread at a time (copies are
// independent).
class VELA_CIM_EXPORT String {
 public:
  String() = default;
  // A null pointer gives the empty string.
  String(const char* text);  // NOLINT: implicit by design, as string literals are names
  String(const char* bytes, std::size_t length);
  explicit String(const std::string& text) : m_bytes(text) {}
  explicit String(std::string&& text) : m_bytes(std::move(text)) {}

  // Decimal text, "-" for negatives, no padding: String((unsigned short)65535) is "65535".
  explicit String(int value);
  explicit String(unsigned int value);
  explicit String(short value);
  explicit String(unsigned short value);
  explicit String(long value);
  explicit String(unsigned long value);
  explicit String(long long value);
  explicit String(unsigned long long value);
  // Shortest decimal text that reads back as the same double.
  explicit String(double value);

  // Never null; the bytes up to the first NUL are the C view of the string.
  const char* c_str() const { return m_bytes.c_str(); }
  // Number of bytes (not characters).
  std::size_t length() const { return m_bytes.size(); }
  bool empty() const { return m_bytes.empty(); }
  const std::string& toStdString() const { return m_bytes; }

  // <0, 0, >0 as strcmp on unsigned bytes; embedded NULs take part.
  int compareTo(const String& other) const;
  bool equals(const String& other) const { return compareTo(other) == 0; }
  // ASCII letters folded; other bytes compared as they are.
  int compareToIgnoreCase(const String& other) const;
  bool equalsIgnoreCase(const String& other) const { return compareToIgnoreCase(other) == 0; }

  String& concat(const String& other) {
    m_bytes += other.m_bytes;
    return *this;
  }
  String& operator+=(const String& other) { return concat(other); }
  String& operator+=(char c) {
    m_bytes += c;
    return *this;
  }

  bool startsWith(const String& prefix) const;
  bool endsWith(const String& suffix) const;
  // Byte offset of the first occurrence at or after `from`, or npos.
  std::size_t indexOf(const String& needle, std::size_t from = 0) const;
  std::size_t indexOf(char c, std::size_t from = 0) const;
  // Bytes [begin, begin+count); count clipped at the end.
  String substring(std::size_t begin, std::size_t count = npos) const;
  String toLowerCase() const;
  String trim() const;
  char operator[](std::size_t i) const { return m_bytes[i]; }

  static constexpr std::size_t npos = std::string::npos;

 private:
  std::string m_bytes;
};

inline bool operator==(const String& a, const String& b) { return a.compareTo(b) == 0; }
inline bool operator!=(const String& a, const String& b) { return a.compareTo(b) != 0; }
inline bool operator<(const String& a, const String& b) { return a.compareTo(b) < 0; }
inline bool operator>(const String& a, const String& b) { return a.compareTo(b) > 0; }
inline bool operator<=(const String& a, const String& b) { return a.compareTo(b) <= 0; }
inline bool operator>=(const String& a, const String& b) { return a.compareTo(b) >= 0; }
inline String operator+(String a, const String& b) {
  a.concat(b);
  return a;
}

VELA_CIM_EXPORT std::ostream& operator<<(std::ostream& out, const String& s);

}  // namespace cim

template <>
struct std::hash<cim::String> {
  std::size_t operator()(const cim::String& s) const noexcept {
    return std::hash<std::string>()(s.toStdString());
  }
};

#endif
