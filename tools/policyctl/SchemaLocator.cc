#include "SchemaLocator.h"

#include <climits>
#include <vector>

#include <unistd.h>

#include "Failure.h"
#include "Table.h"

namespace policyctl {
namespace {

bool isReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The directory of the running executable, or empty when unknown.
std::string executableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  const std::string path(buffer, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

}  // namespace

std::string locateSchema(const std::string& override) {
  if (!override.empty()) {
    if (!isReadable(override)) {
      throw Failure(ExitStatus::kRepository, "cannot read schema file " + override);
    }
    return override;
  }
  std::vector<std::string> candidates;
  const std::string bin = executableDirectory();
  if (!bin.empty()) candidates.push_back(bin + "/" + POLICYCTL_INSTALLED_SCHEMA);
  // The source tree's schema serves only the executable of the build tree:
  // an installed policyctl uses installed files alone.
  const std::string buildTree = std::string(POLICYCTL_BUILD_TREE) + "/";
  if (bin.compare(0, buildTree.size(), buildTree) == 0) {
    candidates.push_back(POLICYCTL_SOURCE_SCHEMA);
  }
  for (const std::string& candidate : candidates) {
    if (isReadable(candidate)) return candidate;
  }
  throw Failure(ExitStatus::kRepository, "policy schema not found (looked at " +
                                             joined(candidates) + "); give --schema FILE");
}

}  // namespace policyctl
