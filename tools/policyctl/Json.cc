#include "Json.h"

#include <nlohmann/json.hpp>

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

// nlohmann-json escapes what JSON requires (quote, backslash, control
// characters) and, with the replace handler, writes each byte that is not
// part of well-formed UTF-8 as U+FFFD: the document is valid JSON whatever a
// stored name or description holds.
void JsonWriter::writeString(const std::string& text) {
  m_out << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace policyctl
