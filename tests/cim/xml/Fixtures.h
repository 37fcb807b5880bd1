#ifndef VELA_TESTS_XML_FIXTURES_H
#define VELA_TESTS_XML_FIXTURES_H

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "TemporaryDirectory.h"

// The exchanges captured from a real CIMOM, read where they are kept (they
// are never copied into the project).
inline std::string capturedDir() { return std::string(VELA_SHARED_DIR) + "/cimxml"; }

// Those of the association operations and of a bulk load's enumerations.
inline std::string assocCapturedDir() { return std::string(VELA_SHARED_DIR) + "/cimxml-assoc"; }

inline bool isDirectory(const std::string& dir) {
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool haveCaptured() { return isDirectory(capturedDir()); }

// Skips the calling test when the captured exchanges in `dir` are not on
// this machine.
#define SKIP_WITHOUT_CAPTURED_IN(dir)                                            \
  do {                                                                           \
    if (!isDirectory(dir)) {                                                     \
      GTEST_SKIP() << "captured CIM-XML exchanges not found at " << (dir)        \
                   << " (they live outside the project; these cases need them)"; \
    }                                                                            \
  } while (0)
#define SKIP_WITHOUT_CAPTURED() SKIP_WITHOUT_CAPTURED_IN(capturedDir())

// The whole file `name` in the captured directory; empty when unreadable.
inline std::string readCaptured(const std::string& name) {
  return vela_test::readFile(capturedDir() + "/" + name);
}

// The names of the captured files ending in `suffix`, without it.
inline std::set<std::string> capturedStems(const std::string& suffix) {
  std::set<std::string> out;
  if (DIR* dir = opendir(capturedDir().c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.insert(name.substr(0, name.size() - suffix.size()));
      }
    }
    closedir(dir);
  }
  return out;
}

#endif
