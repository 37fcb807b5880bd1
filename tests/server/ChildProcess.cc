/*
 * Runs programs as child processes by fork and exec, with their output brought back through a
 * pipe. One path collects everything until the program ends; the other leaves it running, hands
 * out its stdout by lines and stops it with SIGTERM. Both start the program through the same
 * helper and turn its wait status into an exit status in the same way.
 */
#include "ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace vela {
namespace test {

namespace {

// In the child: drops proxy settings, then execs `argv`.
[[noreturn]] void execute(const std::vector<std::string>& argv) {
  // A proxy named in the inherited environment could otherwise catch the HTTP requests of the
  // program.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer. It returns only on failure, and the
  // child then leaves with 127, as a shell does for a command it can't find.
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// WEXITSTATUS has a meaning only after a normal exit: exit(3) gives 3, death by a signal gives -1.
int exitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

Completed runToCompletion(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // A program that should have ended but waits instead (a server that
    // started after all) is killed rather than hanging the test; the timer
    // survives exec.
    ::alarm(60);
    execute(argv);
  }
  ::close(pipeFds[1]);
  Completed done;
  char buffer[4096];
  // The output is read to its end before waitpid: a child that fills the pipe blocks until someone
  // reads, and waiting first would hang both. The end is seen only because the parent has closed
  // its own write end above.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    done.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  done.exitStatus = exitStatusOf(status);
  return done;
}

Background::Background(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Unlike runToCompletion, this redirects stdout only and sets no alarm: stderr stays that of
    // the test, and the program runs until terminate().
    execute(argv);
  }
  ::close(pipeFds[1]);
  m_stdout = pipeFds[0];
}

Background::~Background() {
  // The pipe stays open until the program has ended, so that what it prints while stopping doesn't
  // meet a closed pipe and raise SIGPIPE.
  terminate();
  ::close(m_stdout);
}

std::string Background::readLine() {
  for (;;) {
    // One read may bring several lines or part of one. After "a\nb" the call returns "a" and keeps
    // "b" for the next. An empty line also comes back as "".
    const std::size_t end = m_buffered.find('\n');
    if (end != std::string::npos) {
      const std::string line = m_buffered.substr(0, end);
      m_buffered.erase(0, end + 1);
      return line;
    }
    char buffer[512];
    const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
    if (n <= 0) return std::string();
    m_buffered.append(buffer, static_cast<std::size_t>(n));
  }
}

int Background::terminate() {
  // A process is waited for once; afterwards its pid may belong to another. A later call, such as
  // the destructor's, gets the stored status.
  if (!m_exited) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_status = exitStatusOf(status);
    m_exited = true;
  }
  return m_status;
}

}  // namespace test
}  // namespace vela
