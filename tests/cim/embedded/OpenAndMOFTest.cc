// Opening repositories by URL, and loading MOF files: declarations and
// `instance of` both land, compiled into the namespace the URL is opened for.

#include <gtest/gtest.h>

#include <vela/cim/MOFCompiler.h>

#include "PolicyRepository.h"
#include "RecordingHandle.h"
#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

// Opens repositories from URLs and checks what they hold afterwards, or which exception and
// message a wrong URL or MOF file gives. The fixtures are loaded through mof= parameters or by
// loadMOF on an open handle. The results are then read with ordinary client calls, partly as the
// text lines of a snapshot. A table of URLs and message parts drives the test of malformed ones.
const std::string kFixtures = VELA_SOURCE_DIR "/tests/cim/embedded/fixtures/";

// Gives one text line per instance of the three classes: its path, then each property with type
// and value. The expected lines stand in the order Bolt, Fits, Part, not in that of this list.
std::vector<std::string> partLines(CIMClient& client) {
  return vela_test::snapshot(client, {"Test_Part", "Test_Bolt", "Test_Fits"});
}

TEST(OpenAndMOFTest, MOFDeclarationsAndInstancesLandInTheNamespace) {
  CIMClient client(String("memory:?mof=" + kFixtures + "inventory.mof"), "root/inventory");
  // A reference used as a key is written as a quoted string with its own quotes escaped, while the
  // same reference as a property value is written plainly.
  EXPECT_EQ(partLines(client),
            (std::vector<std::string>{
                "/root/inventory:Test_Bolt.Id=\"m6\" => Id:string=\"m6\" Length:real64=30",
                "/root/"
                "inventory:Test_Fits.Outer=\"Test_Part.Id=\\\"washer\\\"\",Inner=\"Test_Bolt.Id="
                "\\\"m6\\\"\" => "
                "Outer:reference=Test_Part.Id=\"washer\" Inner:reference=Test_Bolt.Id=\"m6\"",
                "/root/inventory:Test_Part.Id=\"washer\" => Id:string=\"washer\" "
                "Label:string=\"flat <M6> & \\\"round\\\"\" Sizes:uint32[]=[6,8]",
            }));
  // The association's keys find the instances they name.
  CIMInstance fits = client.enumInstancesE("Test_Fits").nextElement();
  // The reference holds no namespace, so the client looks it up in its own.
  EXPECT_EQ(client.getInstance(fits.getPropertyValue("Inner").toCIMObjectPath())
                .getPropertyValue("Length"),
            CIMValue(30.0));
  // Deep enumeration of the superclass includes the subclass's instance.
  EXPECT_EQ(client.enumInstanceNamesE("Test_Part").numberOfElements(), 2u);

  // Shares the handle but asks in another namespace. The classes were not declared there, so even
  // an enumeration is refused.
  CIMClient elsewhere(client.getHandle(), "root/other");
  EXPECT_THROW(elsewhere.enumInstancesE("Test_Part"), CIMException);
}

TEST(OpenAndMOFTest, RepeatedMofParametersCompileInOrderAgainstEarlierFiles) {
  // extra.mof comes second because it builds on the first file: its Test_Nut shows up in an
  // enumeration of Test_Part.
  CIMClient client(
      String("memory:?mof=" + kFixtures + "inventory.mof&mof=" + kFixtures + "extra.mof"),
      "root/inventory");
  CIMObjectPathEnumeration parts = client.enumInstanceNamesE("Test_Part");
  ASSERT_EQ(parts.numberOfElements(), 3u);
  // Skips the two instances of inventory.mof. The third in creation order is the one from
  // extra.mof.
  parts.nextElement();
  parts.nextElement();
  EXPECT_EQ(parts.nextElement().toString(), String("/root/inventory:Test_Nut.Id=\"n6\""));
}

TEST(OpenAndMOFTest, EachMemoryClientIsAFreshRepository) {
  const String url = String("memory:?mof=" + kFixtures + "inventory.mof");
  CIMClient first(url, "root/inventory");
  // The washer is deleted before the second client opens. The second still counts one and the
  // first none, so the two share no store. E_SHALLOW keeps the bolt, an instance of the subclass,
  // out of the counts.
  first.deleteInstance(CIMObjectPath("Test_Part").addKey("Id", CIMValue("washer")));
  CIMClient second(url, "root/inventory");
  EXPECT_EQ(second.enumInstancesE("Test_Part", E_SHALLOW).numberOfElements(), 1u);
  EXPECT_EQ(first.enumInstancesE("Test_Part", E_SHALLOW).numberOfElements(), 0u);
}

TEST(OpenAndMOFTest, LoadMOFIntoAnOpenHandle) {
  // The handle is opened for root/a, but loadMOF names its own target, so root/a stays without
  // classes.
  auto handle = EmbeddedHandle::open("memory:", "root/a");
  handle->loadMOF("root/b", String(kFixtures + "inventory.mof"));
  handle->loadMOF("root/b", String(kFixtures + "extra.mof"));
  EXPECT_EQ(handle->getClasses("root/b").size(), 4u);
  EXPECT_TRUE(handle->getClasses("root/a").empty());
  handle->loadMOF("root/b", String(kFixtures + "inventory.mof"));  // again: harmless
  CIMClient client(handle, "root/b");
  // washer, m6 and n6: loading inventory.mof a second time has added no duplicates.
  EXPECT_EQ(client.enumInstancesE("Test_Part").numberOfElements(), 3u);
}

TEST(OpenAndMOFTest, ThePolicySchemaLoads) {
  CIMClient client(String("memory:?mof=" + vela_test::policySchemaPath()), "root/cimv2");
  // A cast to a reference throws std::bad_cast if the client holds another kind of handle, which
  // fails the test at this point.
  auto& handle = dynamic_cast<EmbeddedHandle&>(client.getHandle());
  // A lower bound, so the schema may gain classes without breaking the test.
  EXPECT_GE(handle.getClasses("root/cimv2").size(), 6u);
  CIMInstance system("Vantrel_UnitaryComputerSystem");
  system.setProperty("CreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
  system.setProperty("Name", CIMValue("host1"));
  EXPECT_EQ(client.createInstance(system).toString(),
            String("/root/cimv2:Vantrel_UnitaryComputerSystem.CreationClassName="
                   "\"Vantrel_UnitaryComputerSystem\",Name=\"host1\""));
}

TEST(OpenAndMOFTest, ABadMOFFileIsAMOFException) {
  for (const std::string& file : {kFixtures + "broken.mof", kFixtures + "missing.mof"}) {
    SCOPED_TRACE(file);
    try {
      // The files are compiled while the client is constructed, so the exception comes from the
      // constructor and must name the file at fault.
      CIMClient client(String("memory:?mof=" + file), "root/x");
      ADD_FAILURE() << "opened";
    } catch (const MOFException& e) {
      EXPECT_EQ(e.getFile(), String(file));
    }
  }
}

// Both fields are looked for in the exception text: the URL in quotes and the message as a part of
// it.
struct BadURLCase {
  const char* url;
  const char* message;
};

// A trailing & or a bare ? leaves an empty parameter, reported as found "". The path of a file is
// checked for complete % escapes: x%2 ends too early and %zz has no hexadecimal digits. mode=ro
// needs a repository file and cannot be combined with mof=.
const BadURLCase kBadURLs[] = {
    {"memory", "expected memory: or sqlite:PATH"},
    {"mem:", "expected memory: or sqlite:PATH"},
    {"memory:somewhere", "memory: takes no path"},
    {"memory:?", "expected mof=FILE or mode=ro, found \"\""},
    {"memory:?mof=", "expected mof=FILE or mode=ro, found \"mof=\""},
    {"memory:?file=a.mof", "expected mof=FILE or mode=ro, found \"file=a.mof\""},
    {"memory:?mof=a.mof&", "expected mof=FILE or mode=ro, found \"\""},
    {"sqlite:", "sqlite: needs the path of a file"},
    {"sqlite:?mof=a.mof", "sqlite: needs the path of a file"},
    {"sqlite:/tmp/x%2", "a '%' is not followed by two hexadecimal digits"},
    {"sqlite:/tmp/x%zz.db", "a '%' is not followed by two hexadecimal digits"},
    {"sqlite:/tmp/x.db?mode=rw", "expected mof=FILE or mode=ro, found \"mode=rw\""},
    {"memory:?mode=ro", "mode=ro is for a repository file"},
    {"sqlite:/tmp/x.db?mode=ro&mof=a.mof", "a repository opened with mode=ro takes no mof="},
};

TEST(OpenAndMOFTest, MalformedRepositoryURLs) {
  for (const BadURLCase& c : kBadURLs) {
    SCOPED_TRACE(c.url);
    try {
      EmbeddedHandle::open(c.url, "root/x");
      ADD_FAILURE() << "opened";
    } catch (const MalformedURLException& e) {
      // The URL is expected exactly as it was given, in quotes.
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.url + "\""), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(OpenAndMOFTest, SchemeIgnoresCase) {
  TemporaryDirectory dir;
  EXPECT_NO_THROW(EmbeddedHandle::open("MEMORY:", "root/x"));
  // The scheme alone is spelled differently here; the path is a file in the temporary directory,
  // which is removed with dir.
  EXPECT_NO_THROW(EmbeddedHandle::open(String("SQLite:" + dir.file("x.db")), "root/x"));
}

}  // namespace
}  // namespace embedded_test
