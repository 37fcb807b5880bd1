// The bulk and the targeted load over the replies a real CIMOM sent
// (../shared/cimxml-assoc): a loopback server answers each request with the
// captured reply to the same question, so the loads meet the forms that
// server writes (full INSTANCEPATHs naming its own host, keys sorted, NULL
// properties, properties it added) and must still agree with each other and
// with what the setup stored.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/RuleSet.h>

#include "PolicyStore.h"
#include "RawServer.h"
#include "TemporaryDirectory.h"
#include "xml/CIMXMLCodec.h"

namespace persistence_test {
namespace {

using namespace cim;

// VELA_SHARED_DIR must be defined by the build as a string.
std::string capturedDir() { return std::string(VELA_SHARED_DIR) + "/cimxml-assoc"; }

// An empty result is what SKIP_WITHOUT_CAPTURES takes as a sign that the captures are absent.
std::string readCaptured(const std::string& name) {
  return vela_test::readFile(capturedDir() + "/" + name + ".response.xml");
}

// The value of the attribute `name` of the first element of `xml` that has it.
std::string attribute(const std::string& xml, const std::string& name) {
  // A plain text search, not a parse: it also matches the end of a longer attribute name, and
  // entities are not decoded. Callers must pass text in which the wanted attribute comes first.
  // The 2 added below skips the equals sign and the opening quote.
  const std::size_t at = xml.find(name + "=\"");
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + name.size() + 2;
  return xml.substr(begin, xml.find('"', begin) - begin);
}

// `body` answering message `id`.
std::string withMessageId(std::string body, const std::string& id) {
  // The 12 is the length of the marker up to and including its opening quote, so only the old ID
  // is replaced. The body must contain the marker. The swap is needed because a CIM-XML reply
  // repeats the ID of its request, and a captured reply still carries that of the exchange it came
  // from.
  const std::size_t begin = body.find("MESSAGE ID=\"") + 12;
  body.replace(begin, body.find('"', begin) - begin, id);
  return body;
}

// Answers every request with what `reply` makes of its method and body.
class ReplayServer {
 public:
  // The handler captures `this`, so the object must stay where it was built for as long as the
  // server runs.
  explicit ReplayServer(std::function<std::string(const std::string&, const std::string&)> reply)
      : m_reply(std::move(reply)), m_server([this](int fd) {
          // One connection may carry several requests; an empty string from readRequest ends the
          // loop.
          for (std::string request = vela_test::readRequest(fd); !request.empty();
               request = vela_test::readRequest(fd)) {
            // The body starts after the blank line, four bytes past its start. The method is the
            // text between "\r\nCIMMethod: ", 13 characters long, and the next line end; the
            // header must be present in exactly that spelling.
            const std::size_t split = request.find("\r\n\r\n");
            const std::string body = request.substr(split + 4);
            const std::size_t m = request.find("\r\nCIMMethod: ") + 13;
            const std::string method = request.substr(m, request.find("\r\n", m) - m);
            const std::string answer = withMessageId(m_reply(method, body), attribute(body, "ID"));
            // The length is taken after the message ID was replaced, since a longer or shorter ID
            // changes the size of the captured body.
            const std::string http =
                "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
                "content-length: " +
                std::to_string(answer.size()) + "\r\nCIMOperation: MethodResponse\r\n\r\n" + answer;
            if (!vela_test::sendAll(fd, http)) return;
          }
        }) {}

  String url() const { return String("http://127.0.0.1:" + std::to_string(m_server.port())); }

 private:
  // Must stay declared before m_server: the handler calls it, so it has to exist before the server
  // starts and outlive it on destruction.
  std::function<std::string(const std::string&, const std::string&)> m_reply;
  vela_test::RawServer m_server;
};

// The captured enumerations, by the class the request names.
std::string enumeration(const std::string& body) {
  // The search starts at the CLASSNAME element because the method call and its parameters carry
  // NAME attributes of their own further up.
  const std::string cls = attribute(body.substr(body.find("<CLASSNAME")), "NAME");
  if (cls == "Vantrel_PraxetPolicyRule") return readCaptured("80-EnumerateInstances-rules");
  if (cls == "Vantrel_PraxetPolicyCondition")
    return readCaptured("81-EnumerateInstances-conditions");
  if (cls == "Vantrel_PraxetPolicyAction") return readCaptured("82-EnumerateInstances-actions");
  if (cls == "Vantrel_PraxetPolicyConditionInPolicyRule") {
    return readCaptured("83-EnumerateInstances-condition-associations");
  }
  // Also the answer for any class not listed above, so a request for an unexpected class does not
  // fail here.
  return readCaptured("84-EnumerateInstances-action-associations");
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it would
// let the test body run on. The do/while makes it a single statement.
#define SKIP_WITHOUT_CAPTURES()                                                       \
  do {                                                                                \
    if (readCaptured("80-EnumerateInstances-rules").empty()) {                        \
      GTEST_SKIP() << "captured association exchanges not found at " << capturedDir() \
                   << " (they live outside the project; these cases need them)";      \
    }                                                                                 \
  } while (0)

TEST(CapturedLoadingTest, TheBulkLoadJoinsWhatTheEnumerationsHold) {
  SKIP_WITHOUT_CAPTURES();
  // The method is ignored, as the bulk load is answered by class alone.
  ReplayServer server(
      [](const std::string&, const std::string& body) { return enumeration(body); });
  CIMClient client(server.url(), "root/assoc");
  const PolicyRuleList rules = LoadPolicyRules(&client);
  ASSERT_EQ(4u, rules.size());
  // The indexes used here rely on the order in which the load returns the rules: webload first,
  // webpaths fourth.
  const PolicyRule& webload = *rules[0];
  EXPECT_EQ(String("webload"), webload.m_name);
  EXPECT_EQ(String("web"), webload.m_groupName);
  // Checks that XML escapes are decoded and that the line break and the multi-byte UTF-8
  // characters come through unchanged.
  EXPECT_EQ(String("Web load a<b & \"c\" 'd'\nline 2: caf\xc3\xa9 \xe2\x86\x92 done"),
            webload.m_description);
  EXPECT_EQ(65535, webload.m_enabled);
  EXPECT_EQ(3, webload.m_policyDecisionStrategy);
  ASSERT_EQ(2u, webload.m_conditions.size());
  const PolicyCondition& cpu = *webload.m_conditions.at("cpu");
  EXPECT_EQ(String("Linux_Processor.DeviceID=\"0\""), cpu.m_targetInstance);
  EXPECT_EQ(String("90"), cpu.m_targetValue);
  EXPECT_EQ(1, cpu.m_groupNumber);
  const PolicyCondition& mem = *webload.m_conditions.at("mem");
  EXPECT_EQ(String(), mem.m_targetValue);  // NULL
  EXPECT_EQ(2, mem.m_groupNumber);
  EXPECT_TRUE(mem.m_negated);
  ASSERT_EQ(2u, webload.m_actions.size());
  EXPECT_EQ(2, webload.m_actions.at("log")->m_actionOrder);
  EXPECT_TRUE(webload.m_actions.at("notify")->m_doLog);
  EXPECT_EQ(1u, rules[1]->m_conditions.size());
  EXPECT_EQ(1u, rules[1]->m_actions.size());
  EXPECT_TRUE(rules[2]->m_conditions.empty() && rules[2]->m_actions.empty());
  // Of webpaths' four conditions only one has an association.
  EXPECT_EQ(1u, rules[3]->m_conditions.size());
  EXPECT_EQ(1u, rules[3]->m_conditions.count("byname"));
  // The captured paths name the server that sent them. A loaded relation path must carry no host
  // and have the client's namespace.
  for (const auto& entry : webload.m_conditions) {
    EXPECT_TRUE(entry.second->m_relationPath.getHost().empty());
    EXPECT_EQ(String("root/assoc"), entry.second->m_relationPath.getNameSpace());
  }
}

TEST(CapturedLoadingTest, TheTargetedLoadOverTheTraversalsGivesWhatTheBulkLoadGives) {
  SKIP_WITHOUT_CAPTURES();
  // The rule's own GetInstance was not captured: its instance is the one the
  // rule enumeration holds.
  const xml::OperationResponse rules =
      xml::decodeResponse(xml::Operation::EnumerateInstances,
                          readCaptured("80-EnumerateInstances-rules"), String("root/assoc"));
  xml::OperationResponse got;
  got.op = xml::Operation::GetInstance;
  got.instance = rules.instances[0];
  const std::string getReply = xml::encodeResponse(got);
  // The lambda refers to getReply, so the server is declared after it and is destroyed first.
  ReplayServer server([&](const std::string& method, const std::string& body) {
    // The association class named in the request tells the two member kinds apart; a request
    // without this text is answered with the action captures.
    const bool conditions = body.find("ConditionInPolicyRule") != std::string::npos;
    if (method == "GetInstance") return getReply;
    if (method == "References") {
      return readCaptured(conditions ? "50-References-rule-conditions"
                                     : "51-References-rule-actions");
    }
    if (method == "Associators") {
      return readCaptured(conditions ? "54-Associators-rule-conditions"
                                     : "55-Associators-rule-actions");
    }
    // The remaining requests are the enumerations of the bulk load, which runs against this same
    // server.
    return enumeration(body);
  });
  CIMClient client(server.url(), "root/assoc");
  const PolicyRuleList all = LoadPolicyRules(&client);
  ASSERT_FALSE(all.empty());
  // Loads the same rule again, by the path the bulk load gave it, with its members to be found by
  // following associations.
  PolicyRule targeted("web", all[0]->m_rulePath, &client, PolicyRule::kTraverseAssociations);
  EXPECT_EQ(ruleState(*all[0]), ruleState(targeted));
  // Equal states alone would not show how the members were found, since this server answers
  // enumerations too; the mode must still be the requested one.
  EXPECT_EQ(PolicyRule::kTraverseAssociations, targeted.m_memberLoading);
}

}  // namespace
}  // namespace persistence_test
