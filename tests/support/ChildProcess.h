#ifndef VELA_TESTS_SUPPORT_CHILDPROCESS_H
#define VELA_TESTS_SUPPORT_CHILDPROCESS_H

// Programs the tests run as child processes, the way a user or a service
// manager runs them: the built policyctl and vela-cimserver, and other
// command-line clients. Standard input is /dev/null; the environment is
// exactly the one given.

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vela_test {

// NAME -> value: the whole environment of a child.
using Environment = std::map<std::string, std::string>;

// This process's environment without proxy settings (http_proxy,
// HTTPS_PROXY, all_proxy...), which would send loopback requests elsewhere.
Environment inheritedEnvironment();

struct RunResult {
  int status = -1;  // the exit status; -1 when the process did not exit normally
  int signal = 0;   // the signal that ended the process; 0 when it exited
  std::string out;  // standard output (and standard error, when merged)
  std::string err;  // standard error, unless merged into `out`
};

// What becomes of a child's standard error.
enum class ErrorOutput {
  kSeparate,  // captured in RunResult::err
  kMerged,    // into RunResult::out, interleaved as written
};

// Runs `program` with `args` in `env` to its end. A program still running
// after four minutes is ended by SIGALRM (signal 14).
// Returns: its exit status and what it wrote.
// Throws: std::runtime_error when no process can be made; a program that
// cannot be executed exits with status 127.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const Environment& env, ErrorOutput errors = ErrorOutput::kSeparate);

// Runs `program` on a new pseudo-terminal (its standard input, output and
// error), writing `typed` to the terminal after the first output appears.
// Returns: everything the terminal showed, in `out`, and the exit status.
// Throws: std::runtime_error when no terminal or process can be made.
RunResult runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const Environment& env, const std::string& typed);

// A program running alongside the test: standard output read by the test
// (for the "listening on" line, or line by line), standard error appended to
// a file or discarded. Not copyable.
class ChildProcess {
 public:
  // Starts `program` with `args` in `env`; its standard error goes to the
  // end of `stderrFile` (created with mode 600), or to /dev/null when empty.
  // Throws: std::runtime_error when it cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& stderrFile = "", const Environment& env = inheritedEnvironment());
  // Ends the process if it still runs (SIGTERM, SIGKILL when that is not
  // enough within ten seconds) and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // Reads standard output until a line holding "listening on HOST:PORT".
  // Returns: PORT; -1 when the output ends first or `timeoutMs` passes.
  int waitForListeningPort(int timeoutMs = 20000);
  // Returns: the next line of standard output not yet returned, without its
  // line end; empty when the output ends or `timeoutMs` passes first.
  std::string readLine(int timeoutMs = 20000);
  // Reads standard output until it ends (or `timeoutMs` passes).
  // Returns: all of it.
  const std::string& readOutput(int timeoutMs = 20000);
  // Everything read from standard output so far.
  const std::string& output() const { return m_output; }
  // Sends signal `number`, unless the process has been reaped.
  void signal(int number);
  // Waits for the end. Returns: the exit status, or minus the signal number
  // that ended it.
  int wait();
  // SIGTERM, then wait(). Returns: what wait() returns.
  int terminate();

 private:
  // Reads what standard output holds within `timeoutMs`. Returns: false at
  // its end.
  bool readSome(int timeoutMs);

  pid_t m_pid = -1;
  int m_stdout = -1;
  bool m_reaped = false;
  int m_status = 0;
  std::string m_output;
  std::size_t m_lineStart = 0;  // where readLine() goes on in m_output
};

}  // namespace vela_test

#endif
