#ifndef POLICYCTL_FAILURE_H
#define POLICYCTL_FAILURE_H

#include <stdexcept>
#include <string>

#include "ExitStatus.h"

namespace policyctl {

// A failure the tool reports itself: the one line printed after
// "policyctl: " and the exit status of its class. Commands throw it; main
// prints it. The message never holds a password.
class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), m_status(status) {}
  ExitStatus status() const { return m_status; }

 private:
  ExitStatus m_status;
};

// `text` with each line end made a space: a message is one line, whatever a
// server or a stored value put into it.
inline std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// `name` in double quotes, as messages show every user-given name.
inline std::string quote(const std::string& name) { return "\"" + name + "\""; }

}  // namespace policyctl

#endif
