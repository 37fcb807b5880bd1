/*
 * Gives a test its own scratch directory and whole-file access by path: the constructor makes the
 * directory, member writes pass through the free writeFile, and the destructor deletes the tree.
 */
#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vela_test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and `pattern` holds
  // the real name afterwards.
  if (::mkdtemp(&pattern[0]) == nullptr) {
    throw std::runtime_error("cannot make a directory like " + pattern);
  }
  m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing out of a destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& content,
                                      unsigned mode) const {
  const std::string path = file(name);
  writeFile(path, content, mode);
  return path;
}

void writeFile(const std::string& path, const std::string& content, unsigned mode) {
  {
    // The enclosing block closes the stream, and so flushes it, before chmod runs.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool fileExists(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone counts as absent.
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace vela_test
