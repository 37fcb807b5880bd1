#ifndef VELA_TESTS_RELIABILITY_CHILDPROCESS_H
#define VELA_TESTS_RELIABILITY_CHILDPROCESS_H

// A program run as a child process, the way a service manager runs
// vela-cimserver: standard input from /dev/null, standard output read by the
// test (for the "listening on" line), standard error into a file. Plus a
// private scratch directory for the files such tests need.

#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability_test {

class ChildProcess {
 public:
  // Starts `program` with `args` and the environment `env` ("NAME=value").
  // Throws: std::runtime_error when it cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& stderrFile, const std::vector<std::string>& env = {});
  // Kills the process (SIGKILL) if it still runs, and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // Reads standard output until a line holding "listening on HOST:PORT" and
  // returns PORT; -1 when the output ends first or `timeoutMs` passes.
  int waitForListeningPort(int timeoutMs = 20000);
  // Reads standard output until it ends (or `timeoutMs` passes) and
  // returns all of it.
  const std::string& readOutput(int timeoutMs = 20000);
  // Everything read from standard output so far.
  const std::string& output() const { return m_output; }
  void signal(int number);
  // Waits for the end. Returns the exit status, or minus the signal number
  // that ended it.
  int wait();

 private:
  pid_t m_pid = -1;
  int m_stdout = -1;
  bool m_reaped = false;
  int m_status = 0;
  std::string m_output;

  // Reads what standard output holds within `timeoutMs`; false at its end.
  bool readSome(int timeoutMs);
};

// A private temporary directory (mode 700), removed with its contents at
// destruction.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Writes `text` to `path` with permissions `mode`.
void writeFile(const std::string& path, const std::string& text, unsigned mode);
// The whole file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace reliability_test

#endif
