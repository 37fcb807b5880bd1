#include "Credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Failure.h"
#include "TerminalPrompt.h"

namespace policyctl {

// The password file is read only when its owner alone may read it, as
// ssh does with a private key: a password others can read is no secret,
// and saying so now is better than a leak found later. The mode is that of
// the file opened, not of a name looked up before.
std::string readPasswordFile(const std::string& path) {
  // What errno says of the last call that failed.
  const auto unreadable = [&path] {
    return Failure(ExitStatus::kUsage,
                   "cannot read password file " + path + ": " + std::strerror(errno));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw unreadable();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw unreadable();
  if (!S_ISREG(info.st_mode)) {
    throw Failure(ExitStatus::kUsage, "password file " + path + " is not a regular file");
  }
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    throw Failure(ExitStatus::kUsage, "password file " + path + " may be read by others (mode " +
                                          mode +
                                          "); make it readable by its owner only (chmod 600)");
  }
  // The first line is the password.
  constexpr std::size_t kMaxLine = 4096;
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw unreadable();
    if (got == 0) break;
    const char* end = static_cast<const char*>(std::memchr(buffer, '\n', got));
    line.append(buffer, end ? end - buffer : got);
    if (line.size() > kMaxLine) {
      throw Failure(ExitStatus::kUsage, "password file " + path +
                                            ": its first line is longer than " +
                                            std::to_string(kMaxLine) + " bytes");
    }
    if (end) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A password goes with a user: one given without a user in the URL would be
// sent for nobody, and a user without a password would only meet the
// server's refusal, which names the wrong cause. Both are said before any
// request.
std::string obtainPassword(const GlobalOptions& options, const Endpoint& endpoint) {
  if (endpoint.kind != Endpoint::kHttp) return std::string();
  if (!options.passwordFile.empty()) {
    if (endpoint.user.empty()) {
      throw Failure(ExitStatus::kUsage,
                    "--password-file needs a user in the URL, as in http://USER@host:5988");
    }
    return readPasswordFile(options.passwordFile);
  }
  if (endpoint.user.empty()) return std::string();
  if (const char* fromEnvironment = std::getenv("VELA_PASSWORD")) return fromEnvironment;
  if (!options.mayPrompt) {
    throw Failure(ExitStatus::kUsage, "no password for " + endpoint.user + " at " +
                                          endpoint.displayUrl +
                                          ": give password-file=, --password-file or "
                                          "VELA_PASSWORD");
  }
  if (!isatty(STDIN_FILENO)) {
    throw Failure(ExitStatus::kUsage,
                  "no password for user \"" + endpoint.user +
                      "\": give --password-file FILE or set VELA_PASSWORD (there is no terminal "
                      "to ask on)");
  }
  return promptWithoutEcho("Password for " + endpoint.user + " at " + endpoint.displayUrl + ": ");
}

}  // namespace policyctl
