// The recording handle: what it records of each operation, and failing one
// numbered call before or after the inner handle has done it.

#include <gtest/gtest.h>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>

#include "RecordingHandle.h"

namespace {

using namespace cim;
using vela_test::RecordedCall;
using vela_test::RecordingHandle;

constexpr const char kNs[] = "root/rec";

// A memory: repository declaring X_Item ([Key] string Id, uint16 Size)
// behind a recording handle, and a client on each.
class RecordingHandleTest : public testing::Test {
 protected:
  void SetUp() override {
    m_inner = EmbeddedHandle::open("memory:", kNs);
    CIMClass cls("X_Item");
    CIMPropertyDecl key("Id", CIMDataType::STRING);
    key.addQualifier(CIMQualifier("Key", CIMValue(true)));
    cls.addProperty(key);
    cls.addProperty(CIMPropertyDecl("Size", CIMDataType::UINT16));
    m_inner->addClasses(kNs, {cls});
    m_recorder = std::make_shared<RecordingHandle>(m_inner);
    m_client.reset(new CIMClient(m_recorder, kNs));
    m_direct.reset(new CIMClient(m_inner, kNs));
  }

  static CIMInstance item(const char* id, UInt16 size) {
    CIMInstance i("X_Item");
    i.setProperty("Id", CIMValue(id));
    i.setProperty("Size", CIMValue(size));
    return i;
  }
  static CIMObjectPath pathOf(const char* id) {
    return CIMObjectPath("X_Item").addKey("Id", CIMValue(id));
  }
  std::vector<std::string> contents() { return vela_test::snapshot(*m_direct, {"X_Item"}); }

  std::shared_ptr<EmbeddedHandle> m_inner;
  std::shared_ptr<RecordingHandle> m_recorder;
  std::unique_ptr<CIMClient> m_client, m_direct;
};

TEST_F(RecordingHandleTest, RecordsEveryArgumentOfEachOperation) {
  const CIMObjectPath created = m_client->createInstance(item("a", 1));
  CIMInstance fetched = m_client->getInstance(pathOf("a"));
  fetched.setProperty("Size", CIMValue(UInt16(2)));
  const StringArray list{"Size"};
  m_client->modifyInstance(fetched, E_INCLUDE_QUALIFIERS, &list);
  m_client->enumInstancesE("X_Item", E_SHALLOW);
  m_client->deleteInstance(created);

  const std::vector<RecordedCall>& calls = m_recorder->calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].operation, "createInstance");
  EXPECT_EQ(calls[0].nameSpace, String(kNs));
  EXPECT_EQ(calls[0].className, String("X_Item"));
  EXPECT_EQ(calls[0].instance, item("a", 1));
  EXPECT_FALSE(calls[0].path);
  EXPECT_EQ(calls[0].localOnly, -1);

  EXPECT_EQ(calls[1].operation, "getInstance");
  EXPECT_TRUE(calls[1].path.equals(pathOf("a")));
  EXPECT_EQ(calls[1].className, String("X_Item"));
  EXPECT_EQ(calls[1].localOnly, 0);
  EXPECT_EQ(calls[1].includeQualifiers, 0);
  EXPECT_EQ(calls[1].includeClassOrigin, 0);
  EXPECT_FALSE(calls[1].hasPropertyList);

  EXPECT_EQ(calls[2].operation, "modifyInstance");
  EXPECT_TRUE(calls[2].path.equals(created)) << "modify records the path the instance remembers";
  EXPECT_EQ(calls[2].instance, fetched);
  EXPECT_EQ(calls[2].includeQualifiers, 1);
  EXPECT_TRUE(calls[2].hasPropertyList);
  EXPECT_EQ(calls[2].propertyList, list);

  EXPECT_EQ(calls[3].deep, 0);
  EXPECT_EQ(calls[4].operation, "deleteInstance");

  std::vector<std::string> lines;
  for (const RecordedCall& c : calls) lines.push_back(c.describe());
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "createInstance root/rec X_Item{Id=\"a\",Size=1}",
                "getInstance /root/rec:X_Item.Id=\"a\" lo=0 iq=0 ico=0 pl=none",
                "modifyInstance /root/rec:X_Item.Id=\"a\" X_Item{Id=\"a\",Size=2} iq=1 pl=[Size]",
                "enumInstances root/rec X_Item deep=0 lo=0 iq=0 ico=0 pl=none",
                "deleteInstance /root/rec:X_Item.Id=\"a\"",
            }));
}

TEST_F(RecordingHandleTest, DescribeShowsEveryByteOfAStringValue) {
  CIMInstance odd("X_Item");
  odd.setProperty("Id", CIMValue(String("q\"\\\n\t\0end", 9)));
  odd.setProperty(CIMProperty("Size", CIMValue(CIMNULL), CIMDataType::UINT16));
  m_client->createInstance(odd);
  EXPECT_EQ(m_recorder->calls()[0].describe(),
            "createInstance root/rec X_Item{Id=\"q\\\"\\\\\\n\\x09\\x00end\",Size=NULL}");
}

// The third call of a case, made after a create and a get; `done` is the
// repository when the inner handle carried it out.
struct FailCase {
  const char* what;
  bool afterForwarding;
  std::function<void(CIMClient&)> third;
  std::vector<std::string> done;
};

const std::vector<std::string> kBefore = {
    "/root/rec:X_Item.Id=\"a\" => Id:string=\"a\" Size:uint16=1"};

std::vector<FailCase> failCases() {
  auto create = [](CIMClient& c) {
    c.createInstance(CIMInstance("X_Item").setProperty("Id", CIMValue("b")));
  };
  auto modify = [](CIMClient& c) {
    c.modifyInstance(CIMInstance("X_Item")
                         .setProperty("Id", CIMValue("a"))
                         .setProperty("Size", CIMValue(UInt16(7))));
  };
  auto remove = [](CIMClient& c) {
    c.deleteInstance(CIMObjectPath("X_Item").addKey("Id", CIMValue("a")));
  };
  const std::vector<std::string> created = {kBefore[0],
                                            "/root/rec:X_Item.Id=\"b\" => Id:string=\"b\""};
  const std::vector<std::string> modified = {
      "/root/rec:X_Item.Id=\"a\" => Id:string=\"a\" Size:uint16=7"};
  return {
      {"create, before forwarding", false, create, created},
      {"create, after forwarding (a lost reply)", true, create, created},
      {"modify, before forwarding", false, modify, modified},
      {"modify, after forwarding", true, modify, modified},
      {"delete, before forwarding", false, remove, {}},
      {"delete, after forwarding", true, remove, {}},
  };
}

TEST_F(RecordingHandleTest, TheNumberedCallFailsBeforeOrAfterTheInnerHandleDoesIt) {
  for (const FailCase& c : failCases()) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh repository and recorder for each case
    m_client->createInstance(item("a", 1));
    m_client->getInstance(pathOf("a"));
    m_recorder->failAt(
        3, [] { throw CIMException(CIM_ERR_FAILED, "injected"); }, c.afterForwarding);
    try {
      c.third(*m_client);
      ADD_FAILURE() << "no failure";
    } catch (const CIMException& e) {
      EXPECT_EQ(e.getMessage(), String("injected"));
    }
    EXPECT_EQ(contents(), c.afterForwarding ? c.done : kBefore);
    EXPECT_EQ(m_recorder->calls().size(), 3u) << "the failing call is recorded";
    EXPECT_NO_THROW(m_client->enumInstancesE("X_Item")) << "only that call fails";
  }
}

TEST_F(RecordingHandleTest, ALostEnumerationReplyDeliversNothing) {
  m_client->createInstance(item("a", 1));
  struct Count : CIMInstanceResultHandlerIFC {
    int n = 0;
    void doHandle(const CIMInstance&) override { ++n; }
  } count;
  m_recorder->failAt(
      2, [] { throw TransportException(TransportException::CONNECTION, "reset"); }, true);
  EXPECT_THROW(m_client->enumInstances("X_Item", count), TransportException);
  EXPECT_EQ(count.n, 0);
  m_client->enumInstances("X_Item", count);
  EXPECT_EQ(count.n, 1);
}

TEST_F(RecordingHandleTest, CallsAreNumberedOverTheHandlesLife) {
  m_client->createInstance(item("a", 1));
  m_client->getInstance(pathOf("a"));
  m_recorder->clearCalls();
  EXPECT_EQ(m_recorder->callCount(), 2u);
  EXPECT_TRUE(m_recorder->calls().empty());

  m_recorder->failAt(m_recorder->callCount() + 2, [] { throw CIMException(CIM_ERR_FAILED, "x"); });
  EXPECT_NO_THROW(m_client->getInstance(pathOf("a")));             // call 3
  EXPECT_THROW(m_client->getInstance(pathOf("a")), CIMException);  // call 4
  EXPECT_NO_THROW(m_client->getInstance(pathOf("a")));             // call 5
  EXPECT_EQ(m_recorder->callCount(), 5u);

  m_recorder->failAt(6, [] { throw CIMException(CIM_ERR_FAILED, "x"); });
  m_recorder->failNever();
  EXPECT_NO_THROW(m_client->getInstance(pathOf("a")));
}

TEST_F(RecordingHandleTest, TransactionsReachTheInnerHandleUnrecordedAndUncounted) {
  EXPECT_TRUE(m_client->supportsTransactions());
  {
    CIMTransaction tx = m_client->beginTransaction();
    m_client->createInstance(item("a", 1));
  }  // rolled back through the recorder
  EXPECT_TRUE(contents().empty());
  CIMTransaction tx = m_client->beginTransaction();
  m_client->createInstance(item("b", 2));
  tx.commit();
  EXPECT_EQ(contents().size(), 1u);
  ASSERT_EQ(m_recorder->calls().size(), 2u);
  EXPECT_EQ(m_recorder->calls()[1].operation, "createInstance");
  EXPECT_EQ(m_recorder->callCount(), 2u);
}

}  // namespace
