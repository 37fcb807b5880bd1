/*
 * Implements String as a thin layer over a std::string of bytes. Positions, counts and comparisons
 * work on bytes, not characters, so a substring can cut a multi-byte UTF-8 sequence. Both
 * comparisons share one routine and differ only in the folding function passed to it, and case
 * folding touches ASCII letters only.
 */
#include "vela/cim/String.h"

#include <cstring>
#include <ostream>

#include "types/RealText.h"
#include "types/Text.h"

namespace cim {

namespace {

using text::foldAscii;

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Three-way result of comparing two byte ranges as unsigned bytes, a proper
// prefix ordering first.
template <class Fold>
int compareBytes(const std::string& a, const std::string& b, Fold fold) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed; without the cast, byte 0xC3 could be negative and sort before 'a'.
    const unsigned char x = static_cast<unsigned char>(fold(a[i]));
    const unsigned char y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

String::String(const char* text) : m_bytes(text ? text : "") {}

// A null pointer gives an empty string whatever the length; otherwise exactly `length` bytes are
// taken, embedded NULs included.
String::String(const char* bytes, std::size_t length)
    : m_bytes(bytes ? std::string(bytes, length) : std::string()) {}

String::String(int value) : m_bytes(std::to_string(value)) {}
String::String(unsigned int value) : m_bytes(std::to_string(value)) {}
String::String(short value) : m_bytes(std::to_string(value)) {}
String::String(unsigned short value) : m_bytes(std::to_string(value)) {}
String::String(long value) : m_bytes(std::to_string(value)) {}
String::String(unsigned long value) : m_bytes(std::to_string(value)) {}
String::String(long long value) : m_bytes(std::to_string(value)) {}
String::String(unsigned long long value) : m_bytes(std::to_string(value)) {}
// The shortest round-trip text is used because std::to_string would turn 0.1 into "0.100000".
String::String(double value) : m_bytes(detail::shortestText(value)) {}

int String::compareTo(const String& other) const {
  return compareBytes(m_bytes, other.m_bytes, [](char c) { return c; });
}

int String::compareToIgnoreCase(const String& other) const {
  return compareBytes(m_bytes, other.m_bytes, foldAscii);
}

bool String::startsWith(const String& prefix) const {
  // std::string::compare clamps the count to the bytes available, so a prefix longer than the
  // string compares unequal without a separate length check.
  return m_bytes.compare(0, prefix.m_bytes.size(), prefix.m_bytes) == 0;
}

bool String::endsWith(const String& suffix) const {
  const std::size_t n = suffix.m_bytes.size();
  // The length test must come first: with a longer suffix the unsigned subtraction would wrap and
  // compare would throw std::out_of_range.
  return n <= m_bytes.size() && m_bytes.compare(m_bytes.size() - n, n, suffix.m_bytes) == 0;
}

std::size_t String::indexOf(const String& needle, std::size_t from) const {
  return m_bytes.find(needle.m_bytes, from);
}

std::size_t String::indexOf(char c, std::size_t from) const { return m_bytes.find(c, from); }

String String::substring(std::size_t begin, std::size_t count) const {
  // std::string::substr throws when begin is past the end, so that case returns an empty string
  // here. A count that is too large is cut to what remains.
  if (begin >= m_bytes.size()) return String();
  return String(m_bytes.substr(begin, count));
}

String String::toLowerCase() const {
  std::string out(m_bytes);
  for (char& c : out) c = foldAscii(c);
  return String(std::move(out));
}

String String::trim() const {
  std::size_t begin = 0;
  std::size_t end = m_bytes.size();
  while (begin < end && isAsciiSpace(m_bytes[begin])) ++begin;
  while (end > begin && isAsciiSpace(m_bytes[end - 1])) --end;
  // For a string of blanks only, begin has reached end and the result is empty.
  return String(m_bytes.substr(begin, end - begin));
}

std::ostream& operator<<(std::ostream& out, const String& s) {
  // An unformatted write sends embedded NULs too and ignores any field width set on the stream.
  return out.write(s.toStdString().data(), static_cast<std::streamsize>(s.length()));
}

}  // namespace cim
