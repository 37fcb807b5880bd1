/*
 * Starts programs as child processes with an exact argument list and environment, and collects
 * what they print and how they end. runProgram gathers both output streams through pipes,
 * runOnTerminal types a line at a pseudo-terminal, and BackgroundProcess keeps a child running
 * whose output is read line by line until the destructor ends it. Each of them prepares
 * ExecArguments before the fork and reaps the child through waitForExit. The remaining helpers
 * provide a scratch directory, an unused port and simple file access.
 */
#include "PolicyctlRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace policyctl_test {
namespace {

// argv and envp for execve; the strings live as long as this object.
struct ExecArguments {
  ExecArguments(const std::string& program, const std::vector<std::string>& args,
                const Environment& env) {
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
    // The program name counts as argument 0. With 2 arguments and 4 variables there are 7 strings:
    // the first 3 go to argv, the other 4 to envp.
    const std::size_t argCount = args.size() + 1;
    // Pointers are taken only after the last string is in place, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (std::size_t i = 0; i < strings.size(); ++i) {
      (i < argCount ? argv : envp).push_back(const_cast<char*>(strings[i].c_str()));
    }
    // execve finds the end of each array by its null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// Waits for `pid` and fills result.status and result.signal.
void waitForExit(pid_t pid, RunResult& result) {
  int status = 0;
  // A signal can interrupt the wait, which is then repeated. After another error the result keeps
  // the values it had.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
  // An exit with code 5 gives status 5 and signal 0; a child ended by SIGTERM gives status -1 and
  // that signal's number.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Reads `fd` until end of file (or an error such as EIO on a closed pty).
void readAll(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const Environment& env) {
  // Built before the fork, so the child has no memory to allocate between fork and execve.
  ExecArguments exec(program, args, env);
  int outPipe[2], errPipe[2];
  // Close-on-exec makes the child's pipe descriptors vanish at execve, while the copies that dup2
  // makes don't carry the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    // Reached only when execve fails. _exit leaves out the exit handlers and the buffered output
    // that the child copied from the test process.
    _exit(127);
  }
  // The parent has to give up its write ends, or its reads would never meet end of file and the
  // loop below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  // Both pipes are watched together. Reading one to its end first could hang, with the child
  // blocked on the other, full pipe.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Counts the streams that have not yet reached end of file.
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed write end may be reported as a hang-up without input, so any event leads to a
      // read, which then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the finished stream no longer wakes
        // the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  waitForExit(pid, result);
  return result;
}

// The terminal serves as the child's input, output and error output, so result.out holds both
// streams mixed and result.err stays empty. The typed text is sent as given and needs its own line
// end.
RunResult runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const Environment& env, const std::string& typed) {
  ExecArguments exec(program, args, env);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  RunResult result;
  // Wait for the prompt, so the typed line meets the terminal with echo off.
  pollfd fd = {master, POLLIN, 0};
  // Waits at most 30 seconds for the first output; after that the text is sent without a prompt.
  if (poll(&fd, 1, 30000) > 0) {
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
  }
  if (write(master, typed.data(), typed.size()) < 0) throw std::runtime_error("write failed");
  readAll(master, result.out);
  close(master);
  waitForExit(pid, result);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const Environment& env) {
  ExecArguments exec(program, args, env);
  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_pid = fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    // Opened for both directions, because it serves as standard input and also swallows the error
    // output.
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  // Without this, readLine would not see end of file when the child ends.
  close(outPipe[1]);
  m_out = outPipe[0];
}

BackgroundProcess::~BackgroundProcess() {
  kill(m_pid, SIGTERM);
  RunResult ended;
  // Reaps the child so that no zombie remains. The pipe is closed after this, so the child's last
  // writes still have a reader.
  waitForExit(m_pid, ended);
  close(m_out);
}

// Returns the next line without its line end. Input beyond it waits in m_pending: after reading
// "a\nb" the call returns "a" and keeps "b". An empty result can mean an empty line, end of file,
// an error or 10 seconds without output.
std::string BackgroundProcess::readLine() {
  for (;;) {
    const std::size_t end = m_pending.find('\n');
    if (end != std::string::npos) {
      const std::string line = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return line;
    }
    pollfd fd = {m_out, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) return std::string();
    char buffer[1024];
    const ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n <= 0) return std::string();
    m_pending.append(buffer, static_cast<std::size_t>(n));
  }
}

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/policyctl-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer with a terminating
  // null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  m_path = buffer.data();
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The overload with an error code is used so that a failed removal doesn't throw out of a
  // destructor.
  std::filesystem::remove_all(m_path, ignored);
}

int closedLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back. The socket never
  // listens and is closed again, so a connection to the port is refused.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(s);
    throw std::runtime_error("cannot bind a loopback port");
  }
  close(s);
  return ntohs(address.sin_port);
}

bool fileExists(const std::string& path) {
  struct stat info;
  // True for a directory as well; false also when the path can't be reached.
  return stat(path.c_str(), &info) == 0;
}

void writeFile(const std::string& path, const std::string& text, unsigned mode) {
  // The temporary stream is closed at the end of this statement, so the text is written before
  // chmod, even when the mode takes away write permission. chmod also sets the mode exactly,
  // whatever the umask.
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

}  // namespace policyctl_test
