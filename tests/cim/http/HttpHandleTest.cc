// The HTTP handle: each operation goes out as the request its CIMMethod
// names, and each kind of CIM-XML reply comes back as the result or the
// exception the operation promises.

#include <gtest/gtest.h>

#include <cstdio>

#include <mutex>
#include <string>

#include "RawServer.h"
#include "client/HttpHandle.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace {

using namespace cim;
using vela_test::RawServer;
using vela_test::readRequest;
using vela_test::sendAll;

std::string envelope(const std::string& id, const std::string& method, const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
         "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"" +
         id + "\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP><IMETHODRESPONSE NAME=\"" + method + "\">" +
         inner + "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n";
}

const char kSystemName[] =
    "<INSTANCENAME CLASSNAME=\"Vantrel_UnitaryComputerSystem\">"
    "<KEYBINDING NAME=\"CreationClassName\"><KEYVALUE VALUETYPE=\"string\">"
    "Vantrel_UnitaryComputerSystem</KEYVALUE></KEYBINDING>"
    "<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">host1</KEYVALUE></KEYBINDING>"
    "</INSTANCENAME>";

const char kSystemInstance[] =
    "<INSTANCE CLASSNAME=\"Vantrel_UnitaryComputerSystem\" >"
    "<PROPERTY NAME=\"CreationClassName\"  TYPE=\"string\"><VALUE>Vantrel_UnitaryComputerSystem"
    "</VALUE></PROPERTY><PROPERTY NAME=\"Name\"  TYPE=\"string\"><VALUE>host1</VALUE></PROPERTY>"
    "<PROPERTY NAME=\"ElementName\"  TYPE=\"string\">\n</PROPERTY></INSTANCE>";

std::string okReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
         "content-length: " +
         std::to_string(body.size()) + "\r\nCIMOperation: MethodResponse\r\n\r\n" + body;
}

// Replies `reply` to each request and keeps the last request seen.
class CannedServer {
 public:
  explicit CannedServer(std::string reply)
      : m_reply(std::move(reply)), m_server([this](int fd) {
          for (std::string request = readRequest(fd); !request.empty(); request = readRequest(fd)) {
            {
              std::lock_guard<std::mutex> lock(m_mutex);
              m_last = request;
            }
            if (!sendAll(fd, m_reply)) return;
          }
        }) {}

  String url() const {
    return String("http://admin:hunter2x@127.0.0.1:" + std::to_string(m_server.port()));
  }
  std::string lastRequest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
  }

 private:
  std::string m_reply;
  std::mutex m_mutex;
  std::string m_last;  // guarded by m_mutex
  RawServer m_server;
};

std::string headerValue(const std::string& request, const std::string& name) {
  const std::string key = "\r\n" + name + ": ";
  const std::size_t at = request.find(key);
  if (at == std::string::npos) return "<absent>";
  const std::size_t begin = at + key.size();
  return request.substr(begin, request.find("\r\n", begin) - begin);
}

CIMObjectPath systemPath() {
  CIMObjectPath path("Vantrel_UnitaryComputerSystem");
  path.addKey("CreationClassName", CIMValue(String("Vantrel_UnitaryComputerSystem")));
  path.addKey("Name", CIMValue(String("host1")));
  return path;
}

CIMInstance systemInstance() {
  CIMInstance instance("Vantrel_UnitaryComputerSystem");
  instance.setProperty("CreationClassName", CIMValue(String("Vantrel_UnitaryComputerSystem")));
  instance.setProperty("Name", CIMValue(String("host1")));
  return instance;
}

struct OperationCase {
  xml::Operation op;
  std::string returnValue;  // the reply's IRETURNVALUE content
  void (*call)(CIMClient&);
};

template <class T>
class Discard : public ResultHandlerIFC<T> {
 protected:
  void doHandle(const T&) override {}
};

const OperationCase kOperations[] = {
    {xml::Operation::CreateInstance,
     std::string("<IRETURNVALUE>") + kSystemName + "</IRETURNVALUE>",
     [](CIMClient& c) { c.createInstance(systemInstance()); }},
    {xml::Operation::GetInstance,
     std::string("<IRETURNVALUE>") + kSystemInstance + "</IRETURNVALUE>",
     [](CIMClient& c) { c.getInstance(systemPath()); }},
    {xml::Operation::ModifyInstance, "",
     [](CIMClient& c) {
       CIMInstance instance = systemInstance();
       instance.setPath(systemPath());
       c.modifyInstance(instance);
     }},
    {xml::Operation::DeleteInstance, "", [](CIMClient& c) { c.deleteInstance(systemPath()); }},
    {xml::Operation::EnumerateInstanceNames, "<IRETURNVALUE></IRETURNVALUE>",
     [](CIMClient& c) { c.enumInstanceNamesE("Vantrel_UnitaryComputerSystem"); }},
    {xml::Operation::EnumerateInstances, "<IRETURNVALUE></IRETURNVALUE>",
     [](CIMClient& c) {
       Discard<CIMInstance> discard;
       c.enumInstances("Vantrel_UnitaryComputerSystem", discard);
     }},
    {xml::Operation::References, "", [](CIMClient& c) { c.referencesE(systemPath()); }},
    {xml::Operation::ReferenceNames, "<IRETURNVALUE></IRETURNVALUE>",
     [](CIMClient& c) { c.referenceNamesE(systemPath()); }},
    {xml::Operation::Associators, "",
     [](CIMClient& c) {
       Discard<CIMInstance> discard;
       c.associators(systemPath(), discard);
     }},
    {xml::Operation::AssociatorNames, "",
     [](CIMClient& c) {
       Discard<CIMObjectPath> discard;
       c.associatorNames(systemPath(), discard);
     }},
};

TEST(HttpHandleTest, EachOperationIsSentAsTheMethodItNames) {
  for (const OperationCase& c : kOperations) {
    const std::string method = xml::operationName(c.op);
    SCOPED_TRACE(method);
    CannedServer server(okReply(envelope("1", method, c.returnValue)));
    CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/policy");
    c.call(client);
    const std::string request = server.lastRequest();
    EXPECT_EQ(headerValue(request, "CIMMethod"), method);
    EXPECT_EQ(headerValue(request, "CIMObject"), "root%2Fpolicy");
    const xml::OperationRequest sent =
        xml::decodeRequest(request.substr(request.find("\r\n\r\n") + 4));
    EXPECT_EQ(sent.op, c.op);
    EXPECT_EQ(sent.nameSpace, String("root/policy"));
    EXPECT_EQ(sent.messageId, "1");
  }
}

TEST(HttpHandleTest, MessageIdsIncreasePerRequest) {
  CannedServer server(okReply(envelope("1", "DeleteInstance", "")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  client.deleteInstance(systemPath());
  // The canned reply keeps ID 1, so the second request is answered with the
  // wrong ID: the handle must notice.
  try {
    client.deleteInstance(systemPath());
    ADD_FAILURE() << "a reply to another message was accepted";
  } catch (const CIMXMLParseException& e) {
    EXPECT_NE(std::string(e.what()).find("reply to message 2 carries message ID 1"),
              std::string::npos)
        << e.what();
  }
}

TEST(HttpHandleTest, PathsWithoutNamespaceGetTheClientNamespace) {
  CannedServer server(okReply(envelope(
      "1", "CreateInstance", std::string("<IRETURNVALUE>") + kSystemName + "</IRETURNVALUE>")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/policy");
  const CIMObjectPath path = client.createInstance(systemInstance());
  EXPECT_EQ(path.getNameSpace(), String("root/policy"));
  EXPECT_EQ(path, systemPath().setNameSpace("root/policy"));
}

TEST(HttpHandleTest, GetInstanceRemembersTheRequestedPath) {
  CannedServer server(okReply(envelope(
      "1", "GetInstance", std::string("<IRETURNVALUE>") + kSystemInstance + "</IRETURNVALUE>")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  const CIMInstance instance = client.getInstance(systemPath());
  EXPECT_EQ(instance.getPath(), CIMObjectPath(systemPath()).setNameSpace("root/cimv2"));
  EXPECT_EQ(instance.getPath().getNameSpace(), String("root/cimv2"));
  EXPECT_FALSE(instance.getPropertyValue("ElementName"));
  EXPECT_EQ(instance.getPropertyValue("Name"), CIMValue(String("host1")));
}

TEST(HttpHandleTest, ErrorReplyBecomesCimExceptionWithCodeAndDescription) {
  CannedServer server(okReply(envelope(
      "1", "GetInstance",
      "<ERROR CODE=\"6\" DESCRIPTION=\"CIM_ERR_NOT_FOUND: no &quot;host9&quot; here\"/>")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  try {
    client.getInstance(systemPath());
    ADD_FAILURE() << "no exception";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIMException::NOT_FOUND);
    EXPECT_EQ(e.getMessage(), String("CIM_ERR_NOT_FOUND: no \"host9\" here"));
  }
}

struct BadReplyCase {
  const char* what;
  std::string body;
};

const BadReplyCase kBadReplies[] = {
    {"not XML", "this is not xml"},
    {"truncated", envelope("1", "GetInstance", "<IRETURNVALUE>").substr(0, 120)},
    {"the reply to another operation", envelope("1", "DeleteInstance", "")},
    {"no return value", envelope("1", "GetInstance", "")},
    {"an entity declaration",
     "<?xml version=\"1.0\"?><!DOCTYPE CIM [<!ENTITY x \"y\">]><CIM>&x;</CIM>"},
};

TEST(HttpHandleTest, RepliesThatAreNotTheExpectedCimXmlAreParseErrors) {
  for (const BadReplyCase& c : kBadReplies) {
    SCOPED_TRACE(c.what);
    CannedServer server(okReply(c.body));
    CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
    try {
      client.getInstance(systemPath());
      ADD_FAILURE() << "accepted";
    } catch (const CIMXMLParseException& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("GetInstance at http://admin@127.0.0.1:"), std::string::npos) << what;
      EXPECT_EQ(what.find("hunter2x"), std::string::npos) << what;
    }
  }
}

// A reply in chunks whose trailer carries the CIM status: a server sent
// TE: trailers reports an error there, the body being an empty response.
std::string chunkedReply(const std::string& body, const std::string& trailer) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
         "transfer-encoding: chunked\r\nCIMOperation: MethodResponse\r\n"
         "Trailer: CIMStatusCode, CIMStatusCodeDescription, Content-Language\r\n\r\n" +
         std::string(size) + "\r\n" + body + "\r\n0\r\n" + trailer + "\r\n";
}

TEST(HttpHandleTest, AnErrorInAChunkedReplysTrailerIsTheCimException) {
  CannedServer server(chunkedReply(envelope("1", "References", ""),
                                   "CIMStatusCode: 4\r\nCIMStatusCodeDescription: "
                                   "CIM_ERR_INVALID_PARAMETER%3A%20Vantrel_NoSuchClass\r\n"));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  try {
    client.referencesE(systemPath(), "Vantrel_NoSuchClass");
    ADD_FAILURE() << "the empty body was taken for an empty result";
  } catch (const CIMException& e) {
    EXPECT_EQ(CIMException::INVALID_PARAMETER, e.getErrNo());
    EXPECT_EQ(String("CIM_ERR_INVALID_PARAMETER: Vantrel_NoSuchClass"), e.getMessage());
  }
}

TEST(HttpHandleTest, AChunkedReplyWithAnEmptyTrailerIsItsBody) {
  const std::string item = std::string(
                               "<OBJECTPATH><INSTANCEPATH><NAMESPACEPATH><HOST>vm</HOST>"
                               "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
                               "</LOCALNAMESPACEPATH></NAMESPACEPATH>") +
                           kSystemName + "</INSTANCEPATH></OBJECTPATH>";
  for (const char* trailer : {"", "CIMStatusCode: 0\r\n"}) {
    SCOPED_TRACE(trailer);
    CannedServer server(chunkedReply(
        envelope("1", "AssociatorNames", "<IRETURNVALUE>" + item + "</IRETURNVALUE>"), trailer));
    CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
    CIMObjectPathEnumeration names = client.associatorNamesE(systemPath());
    ASSERT_EQ(1u, names.numberOfElements());
    const CIMObjectPath found = names.nextElement();
    EXPECT_EQ(String("vm"), found.getHost());
    EXPECT_EQ(String("root"), found.getNameSpace());
    EXPECT_TRUE(found.equals(systemPath()));
  }
}

// Asked from a class, a CIMOM answers with classes: the instance forms of
// the traversals refuse them rather than deliver nothing.
TEST(HttpHandleTest, AClassAnswerToAnInstanceTraversalIsRefused) {
  CannedServer server(okReply(
      envelope("1", "Associators",
               "<IRETURNVALUE><VALUE.OBJECTWITHPATH><CLASSPATH><NAMESPACEPATH><HOST>vm</HOST>"
               "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
               "<CLASSNAME NAME=\"Vantrel_UnitaryComputerSystem\"/></CLASSPATH>"
               "<CLASS NAME=\"Vantrel_UnitaryComputerSystem\"></CLASS></VALUE.OBJECTWITHPATH>"
               "</IRETURNVALUE>")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  try {
    client.associatorsE(CIMObjectPath("Vantrel_UnitaryComputerSystem"));
    ADD_FAILURE() << "no exception";
  } catch (const CIMXMLParseException& e) {
    EXPECT_NE(std::string(e.what()).find("the reply holds classes (Vantrel_UnitaryComputerSystem)"),
              std::string::npos)
        << e.what();
  }
}

// The CIMOM answers an operation it lacks with CIM_ERR_NOT_SUPPORTED, and
// the client reports it as such.
TEST(HttpHandleTest, AServerWithoutTheAssociationOperationsIsNotSupported) {
  CannedServer server(okReply(envelope(
      "1", "References",
      "<ERROR CODE=\"7\" DESCRIPTION=\"the intrinsic method References is not served\"/>")));
  CIMClient client(http::makeHttpHandle(server.url(), ClientOptions()), "root/cimv2");
  try {
    client.referencesE(systemPath());
    ADD_FAILURE() << "no exception";
  } catch (const CIMException& e) {
    EXPECT_EQ(CIMException::NOT_SUPPORTED, e.getErrNo());
  }
}

TEST(HttpHandleTest, MalformedUrlIsRefusedBeforeAnyConnection) {
  EXPECT_THROW(http::makeHttpHandle("http://admin:pw@host:70000", ClientOptions()),
               MalformedURLException);
  EXPECT_THROW(CIMClient("https://[::1", "root/cimv2"), MalformedURLException);
}

}  // namespace
