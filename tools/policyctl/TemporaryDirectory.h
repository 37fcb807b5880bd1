#ifndef POLICYCTL_TEMPORARYDIRECTORY_H
#define POLICYCTL_TEMPORARYDIRECTORY_H

#include <string>

namespace policyctl {

// A new, private directory under $TMPDIR (or /tmp), removed with everything
// in it when this object is destroyed, unless keep() was called.
class TemporaryDirectory {
 public:
  // Throws: Failure kRepository when no directory can be made.
  explicit TemporaryDirectory(const std::string& prefix);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return m_path; }
  void keep() { m_keep = true; }

 private:
  std::string m_path;
  bool m_keep = false;
};

}  // namespace policyctl

#endif
