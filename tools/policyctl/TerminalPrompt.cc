/*
 * Prompts on /dev/tty instead of the standard streams, so redirected input or output does not get
 * in the way.
 */
#include "TerminalPrompt.h"

#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace policyctl {
namespace {

// Keeps the terminal's settings and puts them back when it goes out of scope.
class EchoOff {
 public:
  explicit EchoOff(int fd) : m_fd(fd) {
    // If the settings cannot be read, nothing is changed here and the destructor has nothing to
    // put back.
    m_saved = tcgetattr(fd, &m_original) == 0;
    if (!m_saved) return;
    termios quiet = m_original;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still shows the newline while ECHO is off, so later output starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (m_saved) tcsetattr(m_fd, TCSAFLUSH, &m_original);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int m_fd;
  termios m_original{};
  bool m_saved = false;
};

}  // namespace

std::string promptWithoutEcho(const std::string& prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string line;
  {
    EchoOff quiet(fd);
    if (write(fd, prompt.data(), prompt.size()) < 0) {
      close(fd);
      return std::string();
    }
    // End of input or a read error ends the line as a newline does, and what was read so far is
    // returned.
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  }
  close(fd);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace policyctl
