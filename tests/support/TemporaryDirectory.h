#ifndef VELA_TESTS_SUPPORT_TEMPORARYDIRECTORY_H
#define VELA_TESTS_SUPPORT_TEMPORARYDIRECTORY_H

// A private directory for the files one test or benchmark needs, and the
// whole-file reads and writes such tests do.

#include <string>

namespace vela_test {

// A new directory (mode 700) under $TMPDIR (or /tmp when that is unset or
// not absolute), removed with everything in it when the object is
// destroyed. Not copyable.
class TemporaryDirectory {
 public:
  // `prefix` starts the directory's name, before six random characters.
  // Throws: std::runtime_error when the directory cannot be made.
  explicit TemporaryDirectory(const std::string& prefix = "vela-test-");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return m_path; }
  // Returns path() + "/" + name.
  std::string file(const std::string& name) const { return m_path + "/" + name; }
  // Writes `content` to file(name) with permissions `mode`.
  // Returns: file(name).
  // Throws: std::runtime_error when the file cannot be written.
  std::string write(const std::string& name, const std::string& content,
                    unsigned mode = 0600) const;

 private:
  std::string m_path;
};

// Writes `content` to `path`, replacing what it held, with permissions `mode`.
// Throws: std::runtime_error when the file cannot be written.
void writeFile(const std::string& path, const std::string& content, unsigned mode = 0600);
// Returns the whole file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);
// Returns whether something exists at `path`.
bool fileExists(const std::string& path);

}  // namespace vela_test

#endif
