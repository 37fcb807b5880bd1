/*
 * Makes a uniquely named directory with mkdtemp and ties its removal to the object's lifetime.
 */
#include "TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Failure.h"

namespace policyctl {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  // An empty TMPDIR counts as unset.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    throw Failure(ExitStatus::kRepository,
                  "cannot create a temporary directory " + pattern + ": " + std::strerror(errno));
  }
  m_path = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory() {
  if (m_keep) return;
  // The overload with an error code reports failures without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace policyctl
