#ifndef POLICYCTL_JSON_H
#define POLICYCTL_JSON_H

#include <ostream>
#include <string>
#include <vector>

namespace policyctl {

// A small streaming JSON writer for the tool's own documents: objects,
// arrays, strings, unsigned numbers and booleans, written compactly on one
// line. Strings are escaped as JSON requires (quote, backslash, control
// characters); UTF-8 passes unchanged, and every byte that is not part of
// well-formed UTF-8 is written as U+FFFD, so the document is always valid
// JSON (and so UTF-8).
//
// Requires: calls nest properly (every begin has its end, a key before each
// value inside an object); the writer does not check.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : m_out(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next member of the current object.
  void key(const std::string& name);
  void value(const std::string& text);
  void value(const char* text) { value(std::string(text)); }
  void value(unsigned long number);
  void value(bool flag);
  // key(name), then value(...): one member of the current object.
  template <class T>
  void field(const std::string& name, const T& v) {
    key(name);
    value(v);
  }

 private:
  void separate();
  void writeString(const std::string& text);

  std::ostream& m_out;
  // One entry per open object or array: whether it has a member yet.
  std::vector<bool> m_hasMember;
  bool m_afterKey = false;
};

}  // namespace policyctl

#endif
