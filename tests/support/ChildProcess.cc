/*
 * Runs programs for tests and collects their output and how they ended. Two functions run a
 * program to its end, one over pipes and one on a pseudo-terminal; the class keeps a program
 * running beside the test and reads its standard output through a pipe. All of them build argv and
 * envp first, with the same helper. The class's readers append to m_output and search it there, so
 * they see the same text, and m_reaped records that the pid has been waited for and must not be
 * signalled.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vela_test {
namespace {

using Clock = std::chrono::steady_clock;

// How long runProgram lets a program run: one that should have ended but
// waits instead (a server that started after all) is ended rather than
// hanging the test. The timer survives exec.
constexpr unsigned kRunLimitSeconds = 240;

// argv and envp for exec; the strings live as long as this object, which is
// built before a fork so that the child only calls what is safe there.
struct ExecArguments {
  ExecArguments(const std::string& program, const std::vector<std::string>& args,
                const Environment& env) {
    // The pointers below lead into `strings`, so it is filled completely first: a later push_back
    // could move the text and leave them dangling.
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
    // The program name counts as argv[0]. With two arguments argCount is 3: strings 0 to 2 go to
    // argv and the rest to envp.
    const std::size_t argCount = args.size() + 1;
    for (std::size_t i = 0; i < strings.size(); ++i) {
      (i < argCount ? argv : envp).push_back(const_cast<char*>(strings[i].c_str()));
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// Waits for `pid`. Returns: its wait status; 0 when it cannot be waited for.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

void fillStatus(int status, RunResult& result) {
  // An exit with code 3 gives status 3 and signal 0; an end by SIGALRM gives status -1 and signal
  // 14.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Reads `fd` until its end (or an error such as EIO on a closed pty).
void readAll(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

int millisecondsUntil(Clock::time_point deadline) {
  // Rounded down to whole milliseconds, and 0 once the deadline has passed. A negative result must
  // not come out, since poll() takes it as no time limit.
  const long long left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

Environment inheritedEnvironment() {
  static const char* const kProxies[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                         "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
  Environment env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    env[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  for (const char* name : kProxies) env.erase(name);
  return env;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const Environment& env, ErrorOutput errors) {
  ExecArguments exec(program, args, env);
  const bool merged = errors == ErrorOutput::kMerged;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the programs started; the copies dup2 makes in the
  // child lack the flag and survive exec.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || (!merged && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(merged ? outPipe[1] : errPipe[1], STDERR_FILENO);
    ::alarm(kRunLimitSeconds);
    ::execve(program.c_str(), exec.argv.data(), exec.envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  // The parent must give up its write ends, or the reads below would never see the end of the
  // output.
  if (!merged) ::close(errPipe[1]);
  RunResult result;
  // When merged, the second entry is -1, which poll() ignores. Both pipes are watched at once
  // because a child blocked on a full error pipe would never end its standard output.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {merged ? -1 : errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = merged ? 1 : 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Reaping comes after the streams have ended; waiting first could hang on a child that is
  // blocked writing to a full pipe.
  fillStatus(reap(pid), result);
  return result;
}

RunResult runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const Environment& env, const std::string& typed) {
  ExecArguments exec(program, args, env);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    ::alarm(kRunLimitSeconds);
    ::execve(program.c_str(), exec.argv.data(), exec.envp.data());
    ::_exit(127);
  }
  RunResult result;
  // Waits for the prompt, so that the typed line meets the terminal with
  // echo off.
  pollfd fd = {master, POLLIN, 0};
  if (::poll(&fd, 1, 30000) > 0) {
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
  }
  if (::write(master, typed.data(), typed.size()) < 0) throw std::runtime_error("write failed");
  // The master stays open until the output ends, because closing it hangs up the terminal under
  // the program.
  readAll(master, result.out);
  ::close(master);
  fillStatus(reap(pid), result);
  return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderrFile, const Environment& env) {
  ExecArguments exec(program, args, env);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (stderrFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  const int rc =
      posix_spawn(&m_pid, program.c_str(), &actions, nullptr, exec.argv.data(), exec.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself, so rc and not errno is turned into text. The
  // destructor does not run after a throw here, so the read end is closed by hand.
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  m_stdout = out[0];
}

ChildProcess::~ChildProcess() {
  if (!m_reaped) {
    ::kill(m_pid, SIGTERM);
    // waitpid has no time limit, so it is polled every 5 ms with WNOHANG: 0 means still running,
    // and the pid or an error leaves the loop.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
      ::kill(m_pid, SIGKILL);
      reap(m_pid);
    }
  }
  ::close(m_stdout);
}

// A timeout or an interrupted poll also returns true, so true does not mean that m_output grew;
// callers work out the time left and try again. A read error counts as the end.
bool ChildProcess::readSome(int timeoutMs) {
  pollfd p{m_stdout, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  ssize_t n;
  do {
    n = ::read(m_stdout, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  m_output.append(buffer, static_cast<std::size_t>(n));
  return true;
}

int ChildProcess::waitForListeningPort(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::size_t at = m_output.find("listening on ");
    if (at != std::string::npos) {
      const std::size_t end = m_output.find('\n', at);
      // Without the line end the port could be cut short, 80 for 8080, so an unfinished line waits
      // for more.
      if (end != std::string::npos) {
        const std::size_t colon = m_output.rfind(':', m_output.find(' ', at + 13));
        return std::atoi(m_output.c_str() + colon + 1);
      }
    }
    const int left = millisecondsUntil(deadline);
    if (left == 0 || !readSome(left)) return -1;
  }
}

std::string ChildProcess::readLine(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered lines are served before the clock is checked, so a timeout of 0 can still return
    // one. An empty result may also be a blank line; an unfinished last line stays in m_output.
    const std::size_t end = m_output.find('\n', m_lineStart);
    if (end != std::string::npos) {
      const std::string line = m_output.substr(m_lineStart, end - m_lineStart);
      m_lineStart = end + 1;
      return line;
    }
    const int left = millisecondsUntil(deadline);
    if (left == 0 || !readSome(left)) return std::string();
  }
}

const std::string& ChildProcess::readOutput(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int left = timeoutMs; left > 0 && readSome(left); left = millisecondsUntil(deadline)) {
  }
  return m_output;
}

void ChildProcess::signal(int number) {
  // After reaping, the system may give the pid to another process.
  if (!m_reaped) ::kill(m_pid, number);
}

int ChildProcess::wait() {
  if (!m_reaped) {
    const int status = reap(m_pid);
    // Exit code 3 gives 3, SIGTERM gives -15. The value is kept because a child can be reaped
    // once; later calls return it again.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    m_reaped = true;
  }
  return m_status;
}

int ChildProcess::terminate() {
  signal(SIGTERM);
  return wait();
}

}  // namespace vela_test
