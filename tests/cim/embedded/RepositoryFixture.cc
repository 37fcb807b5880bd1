/*
 * Builds the classes and instances that the repository tests share and opens the repository each
 * parameterised test starts from. SetUp turns the test parameter into a URL, opens a handle on it,
 * declares the classes through that handle and passes the same handle to the client, so both work
 * on one repository. reopen needs SetUp to have run, because on the memory backend it returns the
 * stored handle.
 */
#include "RepositoryFixture.h"

#include "RecordingHandle.h"

namespace embedded_test {

using namespace cim;

CIMPropertyDecl declare(const char* name, CIMDataType type, bool key) {
  CIMPropertyDecl decl(name, type);
  if (key) decl.addQualifier(CIMQualifier("Key", CIMValue(true)));
  return decl;
}

CIMClassArray elementClasses() {
  CIMClass base("Test_Element");
  base.addProperty(declare("Name", CIMDataType::STRING, true));
  base.addProperty(declare("Count", CIMDataType::UINT16));
  base.addProperty(declare("Tags", CIMDataType(CIMDataType::STRING, true)));

  CIMClass derived("Test_Special", "Test_Element");
  // Serial is a key beside the inherited Name, so paths to a Test_Special in the tests carry both.
  derived.addProperty(declare("Serial", CIMDataType::UINT32, true));
  derived.addProperty(declare("Note", CIMDataType::STRING));

  CIMClass link("Test_Link");
  link.addQualifier(CIMQualifier("Association", CIMValue(true)));
  CIMPropertyDecl left = declare("Left", CIMDataType::REFERENCE, true);
  left.setReferenceClass("Test_Element");
  CIMPropertyDecl right = declare("Right", CIMDataType::REFERENCE, true);
  right.setReferenceClass("Test_Element");
  link.addProperty(left);
  link.addProperty(right);

  return CIMClassArray{base, derived, link};
}

// Tags stays unset here, so a test that wants an array value adds it itself.
CIMInstance element(const char* name, UInt16 count) {
  CIMInstance i("Test_Element");
  i.setProperty("Name", CIMValue(name));
  i.setProperty("Count", CIMValue(count));
  return i;
}

// Sets both keys, the inherited Name and Serial, but leaves the inherited Count unset.
CIMInstance special(const char* name, UInt32 serial, const char* note) {
  CIMInstance i("Test_Special");
  i.setProperty("Name", CIMValue(name));
  i.setProperty("Serial", CIMValue(serial));
  i.setProperty("Note", CIMValue(note));
  return i;
}

std::vector<std::string> elementSnapshot(CIMClient& client) {
  return vela_test::snapshot(client, {"Test_Element", "Test_Special", "Test_Link"});
}

std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::MEMORY ? "memory" : "sqlite";
}

std::string BackendTest::url() const {
  return GetParam() == Backend::MEMORY ? "memory:" : "sqlite:" + m_dir.file("repository.db");
}

void BackendTest::SetUp() {
  m_handle = EmbeddedHandle::open(String(url()), kNameSpace);
  m_handle->addClasses(kNameSpace, elementClasses());
  m_client.reset(new CIMClient(m_handle, kNameSpace));
}

std::shared_ptr<EmbeddedHandle> BackendTest::reopen() {
  return GetParam() == Backend::MEMORY ? m_handle : EmbeddedHandle::open(String(url()), kNameSpace);
}

}  // namespace embedded_test
