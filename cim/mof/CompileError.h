#ifndef VELA_CIM_MOF_COMPILE_ERROR_H
#define VELA_CIM_MOF_COMPILE_ERROR_H

#include <string>
#include <utility>

namespace cim {
namespace mof {

// What the compiler's parts throw: a line of the text and what was expected
// there. compileMOF adds the file name and turns it into a MOFException, so
// the parts need not know which file they read.
struct CompileError {
  CompileError(unsigned l, std::string m) : line(l), message(std::move(m)) {}
  unsigned line;
  std::string message;
};

// Returns `text` quoted for a message, cut to a readable length and with
// control bytes escaped, so no input can make a message huge or unprintable.
std::string quoteForMessage(const std::string& text);

}  // namespace mof
}  // namespace cim

#endif
