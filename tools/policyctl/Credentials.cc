#include "Credentials.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>

#include "Failure.h"
#include "TerminalPrompt.h"

namespace policyctl {

std::string readPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw Failure(ExitStatus::kUsage,
                  "cannot read password file " + path + ": " + std::strerror(errno));
  }
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string obtainPassword(const GlobalOptions& options, const Endpoint& endpoint) {
  if (endpoint.kind != Endpoint::kHttp) return std::string();
  if (!options.passwordFile.empty()) return readPasswordFile(options.passwordFile);
  if (const char* fromEnvironment = std::getenv("VELA_PASSWORD")) return fromEnvironment;
  if (endpoint.user.empty() || !isatty(STDIN_FILENO)) return std::string();
  return promptWithoutEcho("Password for " + endpoint.user + " at " + endpoint.displayUrl + ": ");
}

}  // namespace policyctl
