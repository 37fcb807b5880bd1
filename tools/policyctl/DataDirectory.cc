/*
 * Picks the user's data directory from the environment, creates it together with any missing
 * parents, and returns the path of the repository file in it. The file itself is not created here.
 */
#include "DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "Failure.h"

namespace policyctl {
namespace {

// Creates every missing directory of `path` (which is absolute).
void makeDirectories(const std::string& path) {
  // The search starts at 1 to skip the root slash. For "/home/u/data" the prefixes are "/home",
  // "/home/u" and, when find gives npos, the whole path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      throw Failure(ExitStatus::kRepository,
                    "cannot create directory " + prefix + ": " + std::strerror(errno));
    }
    if (slash == std::string::npos) return;
  }
}

std::string dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty or relative value is passed over, not refused.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  throw Failure(ExitStatus::kRepository,
                "no data directory: set XDG_DATA_HOME or HOME, or give --url");
}

}  // namespace

std::string defaultRepositoryFile() {
  const std::string directory = dataHome() + "/vela-policy";
  makeDirectories(directory);
  return directory + "/repository.db";
}

}  // namespace policyctl
