#ifndef VELA_TESTS_EMBEDDED_REPOSITORYFIXTURE_H
#define VELA_TESTS_EMBEDDED_REPOSITORYFIXTURE_H

// What the repository tests share: a small set of classes built as CIMClass objects, and a fixture
// that runs each case on both backends (memory: and a sqlite: file).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>

#include "TemporaryDirectory.h"

namespace embedded_test {

constexpr const char kNameSpace[] = "root/test";

using vela_test::TemporaryDirectory;

// A property declaration; `key` adds the Key qualifier.
cim::CIMPropertyDecl declare(const char* name, cim::CIMDataType type, bool key = false);

// Test_Element: [Key] string Name, uint16 Count, string[] Tags.
// Test_Special : Test_Element: [Key] uint32 Serial, string Note.
// Test_Link (an association): [Key] Test_Element REF Left, [Key] REF Right.
cim::CIMClassArray elementClasses();

// An instance of Test_Element, and of Test_Special.
cim::CIMInstance element(const char* name, cim::UInt16 count);
cim::CIMInstance special(const char* name, cim::UInt32 serial, const char* note);

// The shallow snapshot of Test_Element, Test_Special and Test_Link.
std::vector<std::string> elementSnapshot(cim::CIMClient& client);

enum class Backend { MEMORY, SQLITE };
std::string backendName(const testing::TestParamInfo<Backend>& info);

// Each test runs once per backend with a fresh repository declaring
// elementClasses() in kNameSpace. For sqlite:, reopen() gives a second
// handle on the same file, so reads can come from the file rather than from
// the handle that wrote; for memory: it gives the same handle.
class BackendTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;

  std::shared_ptr<cim::EmbeddedHandle> reopen();
  std::string url() const;

  TemporaryDirectory m_dir;
  std::shared_ptr<cim::EmbeddedHandle> m_handle;
  std::unique_ptr<cim::CIMClient> m_client;
};

#define VELA_BOTH_BACKENDS(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(                                                            \
      Backends, Suite,                                                                 \
      testing::Values(embedded_test::Backend::MEMORY, embedded_test::Backend::SQLITE), \
      embedded_test::backendName)

}  // namespace embedded_test

#endif
