/*
 * Runs a program with posix_spawn and reads its standard output through a pipe under a deadline;
 * scratch directory and file helpers stand beside it. readSome appends to m_output, which
 * waitForListeningPort and readOutput share, so a later call goes on where the earlier one stopped
 * and loses nothing. wait reaps the process once and keeps its status; signal and the destructor
 * check m_reaped before they use the pid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace reliability_test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderrFile, const std::vector<std::string>& env) {
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes on
  // standard output lacks the flag and survives.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The arrays borrow the strings' own buffers, which outlive the spawn call, and each must end in
  // a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(),
                             env.empty() ? environ : envp.data());
  // The parent's write end has to be closed next, or reading would never see the end of the
  // output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself. The destructor does not run after a throwing
  // constructor, so the read end is closed by hand.
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  m_stdout = out[0];
}

ChildProcess::~ChildProcess() {
  // Killed first, since wait would otherwise block for as long as the program runs.
  if (!m_reaped) {
    ::kill(m_pid, SIGKILL);
    wait();
  }
  ::close(m_stdout);
}

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
  const long long left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Part of a millisecond is cut off, so 0.4 ms left already counts as passed.
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

bool ChildProcess::readSome(int timeoutMs) {
  pollfd p{m_stdout, POLLIN, 0};
  // True here means only that the end was not seen, not that data came; callers check their own
  // deadline.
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
      // Until the newline is there, the port may have been read only in part.
      if (end != std::string::npos) {
        const std::size_t colon = m_output.rfind(':', m_output.find(' ', at + 13));
        return std::atoi(m_output.c_str() + colon + 1);
      }
    }
    const int left = millisecondsUntil(deadline);
    if (left == 0 || !readSome(left)) return -1;
  }
}

const std::string& ChildProcess::readOutput(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int left = timeoutMs; left > 0 && readSome(left); left = millisecondsUntil(deadline)) {
  }
  return m_output;
}

void ChildProcess::signal(int number) {
  // Once reaped, the pid may belong to another process.
  if (!m_reaped) ::kill(m_pid, number);
}

int ChildProcess::wait() {
  if (!m_reaped) {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 3 gives 3, an end by SIGKILL gives -9.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    m_reaped = true;
  }
  return m_status;
}

ScratchDirectory::ScratchDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vela-reliability-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer.
  if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code remove_all reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

void writeFile(const std::string& path, const std::string& text, unsigned mode) {
  {
    // The inner scope closes the file before chmod, so a read-only `mode` does not hinder the
    // writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace reliability_test
