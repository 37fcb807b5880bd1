#ifndef VELA_TESTS_SERVER_CHILDPROCESS_H
#define VELA_TESTS_SERVER_CHILDPROCESS_H

// Programs run by the interoperability tests: the vela-cimserver executable
// in the background, and command-line clients to completion.

#include <string>
#include <vector>

namespace vela {
namespace test {

struct Completed {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string output;   // stdout and stderr together
};

// Runs `argv` (argv[0] a path) to completion, without a shell, with no
// proxy settings in its environment; killed after 60 s (exitStatus -1).
Completed runToCompletion(const std::vector<std::string>& argv);

// A program running in the background; its stdout is readable line by line.
// The destructor sends SIGTERM and waits for it.
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Returns the next line of stdout, or "" once it closed.
  std::string readLine();
  // Sends SIGTERM and returns the exit status (-1 when killed by a signal).
  int terminate();

 private:
  int m_pid = -1;
  int m_stdout = -1;
  std::string m_buffered;
  bool m_exited = false;
  int m_status = -1;
};

}  // namespace test
}  // namespace vela

#endif
