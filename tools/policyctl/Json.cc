#include "Json.h"

#include <cstdio>

namespace policyctl {

void JsonWriter::separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_hasMember.empty()) {
    if (m_hasMember.back()) m_out << ',';
    m_hasMember.back() = true;
  }
}

void JsonWriter::beginObject() {
  separate();
  m_out << '{';
  m_hasMember.push_back(false);
}

void JsonWriter::endObject() {
  m_out << '}';
  m_hasMember.pop_back();
}

void JsonWriter::beginArray() {
  separate();
  m_out << '[';
  m_hasMember.push_back(false);
}

void JsonWriter::endArray() {
  m_out << ']';
  m_hasMember.pop_back();
}

void JsonWriter::key(const std::string& name) {
  separate();
  writeString(name);
  m_out << ':';
  m_afterKey = true;
}

void JsonWriter::value(const std::string& text) {
  separate();
  writeString(text);
}

void JsonWriter::value(unsigned long number) {
  separate();
  m_out << number;
}

void JsonWriter::value(bool flag) {
  separate();
  m_out << (flag ? "true" : "false");
}

void JsonWriter::writeString(const std::string& text) {
  m_out << '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': m_out << "\\\""; break;
      case '\\': m_out << "\\\\"; break;
      case '\n': m_out << "\\n"; break;
      case '\r': m_out << "\\r"; break;
      case '\t': m_out << "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          m_out << escaped;
        } else {
          m_out << static_cast<char>(c);
        }
    }
  }
  m_out << '"';
}

}  // namespace policyctl
