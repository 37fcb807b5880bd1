// CIMClient: which handle a URL opens, URL errors without passwords, the
// namespace it fills in, and how its operations reach the handle.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMClass.h>
#include <vela/cim/EmbeddedHandle.h>

#include "RecordingHandle.h"

namespace {

using namespace cim;

struct BadURLCase {
  const char* url;
  const char* shown;  // the URL as the message must show it
};

const BadURLCase kBadURLs[] = {
    {"", "\"\""},
    {"ftp://admin:s3cret@cimom.example:21/x", "\"ftp://admin@cimom.example:21/x\""},
    {"admin:s3cret@cimom.example", "\"admin@cimom.example\""},
    {"cimom.example:5988", "\"cimom.example:5988\""},
    {"http:/cimom.example", "\"http:/cimom.example\""},
    {"https:cimom.example", "\"https:cimom.example\""},
    {"file:///tmp/x.db", "\"file:///tmp/x.db\""},
    {"memory:nowhere", "\"memory:nowhere\""},
    {"sqlite:", "\"sqlite:\""},
};

TEST(CIMClientTest, AnUnusableURLIsAMalformedURLExceptionWithoutThePassword) {
  for (const BadURLCase& c : kBadURLs) {
    SCOPED_TRACE(c.url);
    try {
      CIMClient client(c.url, "root/cimv2");
      ADD_FAILURE() << "accepted";
    } catch (const MalformedURLException& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.shown), std::string::npos) << message;
      EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
  }
}

TEST(CIMClientTest, EachURLFormOpensItsHandle) {
  std::string dir = std::filesystem::temp_directory_path() / "vela-client-XXXXXX";
  ASSERT_TRUE(mkdtemp(&dir[0]));
  const std::string file = dir + "/r.db";

  EXPECT_NE(dynamic_cast<EmbeddedHandle*>(&CIMClient("memory:", "root/a").getHandle()), nullptr);
  EXPECT_NE(
      dynamic_cast<EmbeddedHandle*>(&CIMClient(String("sqlite:" + file), "root/a").getHandle()),
      nullptr);
  EXPECT_TRUE(std::filesystem::exists(file));
  // http:// and https:// go to the CIM-XML transport, which may refuse
  // (TransportException) but never finds the URL malformed.
  for (const char* url : {"http://127.0.0.1:9", "HTTPS://user:pw@127.0.0.1:9"}) {
    SCOPED_TRACE(url);
    try {
      CIMClient remote(url, "root/a");
      EXPECT_EQ(dynamic_cast<EmbeddedHandle*>(&remote.getHandle()), nullptr);
    } catch (const MalformedURLException& e) {
      ADD_FAILURE() << e.what();
    } catch (const TransportException&) {
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(CIMClientTest, ClientsOnOneHandleShareItsRepository) {
  auto handle = EmbeddedHandle::open("memory:", "root/a");
  CIMClass cls("X_Item");
  CIMPropertyDecl key("Id", CIMDataType::STRING);
  key.addQualifier(CIMQualifier("Key", CIMValue(true)));
  cls.addProperty(key);
  handle->addClasses("root/a", {cls});
  CIMClient shared(handle, "root/a");
  CIMClient borrowed(*handle, "root/a");
  CIMInstance item("X_Item");
  item.setProperty("Id", CIMValue("1"));
  shared.createInstance(item);
  EXPECT_EQ(borrowed.enumInstancesE("X_Item").numberOfElements(), 1u);
  EXPECT_EQ(borrowed.getNameSpace(), String("root/a"));
}

// A handle that answers createInstance with a path of a given namespace and
// delivers three paths and instances, to see what the client makes of them.
class CannedHandle : public CIMClientHandle {
 public:
  explicit CannedHandle(const String& pathNameSpace) : m_pathNameSpace(pathNameSpace) {}

  CIMObjectPath createInstance(const String&, const CIMInstance& instance) override {
    CIMObjectPath path(instance.getClassCIMName(), m_pathNameSpace);
    path.addKey("Id", CIMValue("1"));
    return path;
  }
  CIMInstance getInstance(const String&, const CIMObjectPath&, ELocalOnlyFlag,
                          EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                          const StringArray*) override {
    return CIMInstance("X_Item");
  }
  void modifyInstance(const String&, const CIMInstance&, EIncludeQualifiersFlag,
                      const StringArray*) override {}
  void deleteInstance(const String&, const CIMObjectPath&) override {}
  void enumInstanceNames(const String&, const CIMName& className,
                         CIMObjectPathResultHandlerIFC& result) override {
    for (const char* id : {"c", "a", "b"})
      result.handle(CIMObjectPath(className).addKey("Id", CIMValue(id)));
  }
  void enumInstances(const String&, const CIMName& className, CIMInstanceResultHandlerIFC& result,
                     EDeepFlag, ELocalOnlyFlag, EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                     const StringArray*) override {
    for (const char* id : {"c", "a", "b"}) {
      CIMInstance i(className);
      i.setProperty("Id", CIMValue(id));
      result.handle(i);
    }
  }

 private:
  String m_pathNameSpace;
};

TEST(CIMClientTest, CreateFillsInTheClientNamespaceOnlyWhenTheHandleLeftItEmpty) {
  CannedHandle bare(""), qualified("root/elsewhere");
  EXPECT_EQ(CIMClient(bare, "root/a").createInstance(CIMInstance("X_Item")).toString(),
            String("/root/a:X_Item.Id=\"1\""));
  EXPECT_EQ(CIMClient(qualified, "root/a").createInstance(CIMInstance("X_Item")).toString(),
            String("/root/elsewhere:X_Item.Id=\"1\""));
}

TEST(CIMClientTest, AHandleWithoutTransactionsRefusesToBeginOne) {
  CannedHandle handle("");
  CIMClient client(handle, "root/a");
  EXPECT_FALSE(client.supportsTransactions());
  try {
    client.beginTransaction();
    ADD_FAILURE() << "a transaction began";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_NOT_SUPPORTED);
    EXPECT_NE(std::string(e.what()).find("beginTransaction"), std::string::npos) << e.what();
  }
}

TEST(CIMClientTest, EnumerationsCollectInDeliveryOrder) {
  CannedHandle handle("");
  CIMClient client(handle, "root/a");
  CIMObjectPathEnumeration names = client.enumInstanceNamesE("X_Item");
  CIMInstanceEnumeration instances = client.enumInstancesE("X_Item");
  for (const char* id : {"c", "a", "b"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(names.hasMoreElements());
    EXPECT_EQ(names.nextElement().getKeyValue("Id"), CIMValue(id));
    ASSERT_TRUE(instances.hasMoreElements());
    EXPECT_EQ(instances.nextElement().getPropertyValue("Id"), CIMValue(id));
  }
  EXPECT_FALSE(names.hasMoreElements());
  EXPECT_FALSE(instances.hasMoreElements());
}

// The arguments each client call passes on, as the recording handle shows
// them: the client's namespace, the defaults and any arguments given.
TEST(CIMClientTest, OperationsReachTheHandleWithTheClientNamespaceAndTheirArguments) {
  auto recorder = std::make_shared<vela_test::RecordingHandle>(std::make_shared<CannedHandle>(""));
  CIMClient client(recorder, "root/a");
  const CIMObjectPath path = CIMObjectPath("X_Item").addKey("Id", CIMValue("1"));
  const StringArray list{"Id", "Size"};
  CIMInstance item("X_Item");
  item.setProperty("Id", CIMValue("1"));

  struct Count : CIMObjectPathResultHandlerIFC {
    int n = 0;
    void doHandle(const CIMObjectPath&) override { ++n; }
  } count;
  struct Sink : CIMInstanceResultHandlerIFC {
    void doHandle(const CIMInstance&) override {}
  } sink;

  client.createInstance(item);
  client.getInstance(path);
  client.getInstance(path, E_LOCAL_ONLY, E_INCLUDE_QUALIFIERS, E_INCLUDE_CLASS_ORIGIN, &list);
  client.modifyInstance(item);
  client.modifyInstance(item, E_EXCLUDE_QUALIFIERS, &list);
  client.deleteInstance(path);
  client.enumInstanceNamesE("X_Item");
  client.enumInstanceNames("X_Item", count);
  client.enumInstancesE("X_Item");
  client.enumInstances("X_Item", sink, E_SHALLOW, E_LOCAL_ONLY, E_INCLUDE_QUALIFIERS,
                       E_INCLUDE_CLASS_ORIGIN, &list);

  std::vector<std::string> lines;
  for (const vela_test::RecordedCall& call : recorder->calls()) lines.push_back(call.describe());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "createInstance root/a X_Item{Id=\"1\"}",
                       "getInstance /root/a:X_Item.Id=\"1\" lo=0 iq=0 ico=0 pl=none",
                       "getInstance /root/a:X_Item.Id=\"1\" lo=1 iq=1 ico=1 pl=[Id,Size]",
                       "modifyInstance (null path) X_Item{Id=\"1\"} iq=1 pl=none",
                       "modifyInstance (null path) X_Item{Id=\"1\"} iq=0 pl=[Id,Size]",
                       "deleteInstance /root/a:X_Item.Id=\"1\"",
                       "enumInstanceNames root/a X_Item",
                       "enumInstanceNames root/a X_Item",
                       "enumInstances root/a X_Item deep=1 lo=0 iq=0 ico=0 pl=none",
                       "enumInstances root/a X_Item deep=0 lo=1 iq=1 ico=1 pl=[Id,Size]",
                   }));
  EXPECT_EQ(count.n, 3);
}

}  // namespace

namespace {

struct NameSpaceCase {
  const char* given;
  const char* canonical;  // nullptr: refused
};

const NameSpaceCase kNameSpaces[] = {
    {"root/cimv2", "root/cimv2"},
    {"/root/cimv2", "root/cimv2"},
    {"root//cimv2", "root/cimv2"},
    {"root/cimv2/", "root/cimv2"},
    {"//root///cimv2//", "root/cimv2"},
    {"Root/CIMV2", "Root/CIMV2"},
    {"interop", "interop"},
    {"root/ spaced name", "root/ spaced name"},
    {"", nullptr},
    {"/", nullptr},
    {"///", nullptr},
    {"root/ /cimv2", nullptr},
    {"root/\t", nullptr},
    {"root/cim\nv2", nullptr},
    {"root/\x7f", nullptr},
};

// Every spelling of a namespace reaches the handle, and comes back from
// getNameSpace, in one form; one that names none is refused before any call.
TEST(CIMClientTest, TheNamespaceIsCanonicalBeforeItReachesTheHandle) {
  for (const NameSpaceCase& c : kNameSpaces) {
    SCOPED_TRACE(std::string("\"") + c.given + "\"");
    auto recorder =
        std::make_shared<vela_test::RecordingHandle>(std::make_shared<CannedHandle>(""));
    if (!c.canonical) {
      EXPECT_THROW(CIMClient(recorder, c.given), InvalidNameSpaceException);
      EXPECT_THROW(CIMClient("memory:", c.given), InvalidNameSpaceException);
      EXPECT_EQ(recorder->callCount(), 0u);
      continue;
    }
    CIMClient client(recorder, c.given);
    EXPECT_EQ(client.getNameSpace(), String(c.canonical));
    client.enumInstanceNamesE("X_Item");
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].nameSpace, String(c.canonical));
    EXPECT_EQ(canonicalNameSpace(c.given), String(c.canonical));
  }
}

TEST(CIMClientTest, ARefusedNamespaceIsNamedAndSaysWhy) {
  try {
    canonicalNameSpace("//");
    ADD_FAILURE() << "accepted";
  } catch (const InvalidNameSpaceException& e) {
    EXPECT_STREQ(e.what(),
                 "the namespace name \"//\" names no namespace: give one such as root/cimv2");
  }
  try {
    canonicalNameSpace("a\x01");
    ADD_FAILURE() << "accepted";
  } catch (const InvalidNameSpaceException& e) {
    EXPECT_STREQ(e.what(), "a namespace name holds the control character U+0001");
  }
}

// The embedded repository keys a namespace by its canonical form too, so a
// handle used without a client finds the same instances whatever the spelling.
TEST(CIMClientTest, EmbeddedRepositoryTakesEverySpellingAsOneNamespace) {
  std::shared_ptr<EmbeddedHandle> handle = EmbeddedHandle::open("memory:", "root/a");
  CIMClient client(handle, "root/a");
  CIMClass item("X_Item");
  CIMPropertyDecl id("Id", CIMDataType(CIMDataType::STRING));
  id.addQualifier(CIMQualifier("Key", CIMValue(true)));
  item.addProperty(id);
  handle->addClasses("//root//a/", CIMClassArray{item});
  CIMInstance instance("X_Item");
  instance.setProperty("Id", CIMValue("1"));
  client.createInstance(instance);
  for (const char* spelling : {"root/a", "/root/a", "root//a", "ROOT/A/"}) {
    SCOPED_TRACE(spelling);
    CIMObjectPathEnumeration names;
    EnumerationBuilder<CIMObjectPath> builder(names);
    handle->enumInstanceNames(spelling, "X_Item", builder);
    EXPECT_EQ(names.numberOfElements(), 1u);
  }
}

}  // namespace
