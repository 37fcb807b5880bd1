#ifndef VELA_BENCH_SUPPORT_SCRATCHDIR_H
#define VELA_BENCH_SUPPORT_SCRATCHDIR_H

#include <string>

namespace vela_bench {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object is destroyed. Not copyable.
class ScratchDir {
 public:
  // Throws: std::runtime_error when the directory cannot be made.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + name.
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

}  // namespace vela_bench

#endif
