#ifndef VELA_TESTS_POLICYCTL_POLICYCTLRUNNER_H
#define VELA_TESTS_POLICYCTL_POLICYCTLRUNNER_H

// Runs the built policyctl as a user would: a child process with a given
// environment (nothing inherited), standard input from /dev/null, and both
// output streams captured.

#include <map>
#include <string>
#include <vector>

namespace policyctl_test {

struct RunResult {
  int status = -1;  // the exit status; -1 when the process did not exit normally
  int signal = 0;   // the signal that ended the process; 0 when it exited
  std::string out;
  std::string err;
};

using Environment = std::map<std::string, std::string>;

// Runs `program` with `args` in `env`. Requires: `program` is executable.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const Environment& env);

// Runs `program` on a new pseudo-terminal (its standard input, output and
// error), writing `typed` to the terminal after the first output appears.
// Returns everything the terminal showed, in `out`, and the exit status.
RunResult runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const Environment& env, const std::string& typed);

// A program running in the background (standard input and error on
// /dev/null, standard output kept for readLine), stopped with SIGTERM and
// reaped at destruction.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const Environment& env);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  // The next line of its standard output, without the line end; empty when
  // it ends or nothing comes within about ten seconds.
  std::string readLine();

 private:
  int m_pid;
  int m_out;
  std::string m_pending;
};

// A private temporary directory, removed with its contents at destruction.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// A loopback TCP port that nothing listens on (bound, then released).
int closedLoopbackPort();

bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& text, unsigned mode = 0600);

}  // namespace policyctl_test

#endif
