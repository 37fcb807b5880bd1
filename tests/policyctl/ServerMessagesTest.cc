// What policyctl says of a CIMOM's error replies: the code once, the
// server's words, and what to do where policyctl knows it. The CIMOM is a
// canned one on loopback that gives one error reply to every request.

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// Listens on a loopback port, prints it, and answers every request with the
// CIM-XML error reply of argv[1] (code) and argv[2] (description), under
// the request's message ID and method.
const char kCannedCimom[] = R"py(
import re, socket, sys
from xml.sax.saxutils import quoteattr
reply = ('<?xml version="1.0" encoding="utf-8" ?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
         '<MESSAGE ID="%s" PROTOCOLVERSION="1.0"><SIMPLERSP>'
         '<IMETHODRESPONSE NAME="%s"><ERROR CODE="' + sys.argv[1] +
         '" DESCRIPTION=' + quoteattr(sys.argv[2]) + '/>'
         '</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>')
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
while True:
    client, _ = server.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = client.recv(65536)
        if not chunk: break
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    while len(rest) < length:
        chunk = client.recv(65536)
        if not chunk: break
        rest += chunk
    found = re.search(rb'MESSAGE ID="([0-9]+)"', rest)
    method = re.search(rb'IMETHODCALL NAME="([A-Za-z]+)"', rest)
    body = (reply % (found.group(1).decode() if found else "1",
                     method.group(1).decode() if method else "EnumerateInstanceNames")).encode()
    client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
                   b"CIMOperation: MethodResponse\r\nConnection: close\r\n"
                   b"Content-Length: %d\r\n\r\n" % len(body) + body)
    client.close()
)py";

// `code` is text because it goes to the canned CIMOM as a program argument. `err` is all that
// policyctl may print on standard error, line end included.
struct ReplyCase {
  const char* what;
  const char* code;
  const char* description;
  int status;
  const char* err;
};

// The description often repeats the name of the code, which policyctl already prints. The name is
// dropped when a colon, a space or the end follows it, so "CIM_ERR_FAILED disk full" leaves "disk
// full". CIM_ERR_FAILEDX is another word and stays whole. The advice after the semicolon depends
// on the code: rows with code 5 end with the same advice, and those with code 1 have none. A
// missing namespace has exit status 3, the other errors here 5.
const ReplyCase kReplies[] = {
    {"the code name repeated before the namespace", "3", "CIM_ERR_INVALID_NAMESPACE: root/nosuchns",
     3,
     "policyctl: server error CIM_ERR_INVALID_NAMESPACE (3): root/nosuchns; the CIMOM has no "
     "such namespace\n"},
    {"a description that is the code name alone", "5", "CIM_ERR_INVALID_CLASS", 5,
     "policyctl: server error CIM_ERR_INVALID_CLASS (5); the namespace lacks the policy schema: "
     "load vela-policy.mof into it (see \"A CIMOM\" in policyctl's README)\n"},
    {"a policy class the namespace lacks", "5", "Vantrel_PraxetPolicyRule", 5,
     "policyctl: server error CIM_ERR_INVALID_CLASS (5): Vantrel_PraxetPolicyRule; the namespace "
     "lacks the policy schema: load vela-policy.mof into it (see \"A CIMOM\" in policyctl's "
     "README)\n"},
    {"the code name followed by a space", "1", "CIM_ERR_FAILED disk full", 5,
     "policyctl: server error CIM_ERR_FAILED (1): disk full\n"},
    {"a word that only starts like the code name", "1", "CIM_ERR_FAILEDX", 5,
     "policyctl: server error CIM_ERR_FAILED (1): CIM_ERR_FAILEDX\n"},
};

// Each row starts its own CIMOM, as the reply is fixed by the arguments the script is started
// with.
TEST_F(PolicyctlTest, ServerErrorsNameTheCodeOnceAndSayWhatToDo) {
  if (!fileExists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.what);
    // The process object lives for one pass of the loop, so the next row begins with a new one on
    // a new port.
    ChildProcess cimom("/usr/bin/python3", {"-c", kCannedCimom, c.code, c.description}, "",
                       {{"PATH", "/usr/bin:/bin"}});
    // The script binds port 0, which lets the system pick a free one, and prints the number only
    // after listen(). Once the line is read, a connection can be made without waiting or retrying.
    // An empty line means that the script ended before it got that far.
    const std::string port = cimom.readLine();
    ASSERT_FALSE(port.empty()) << "the canned CIMOM did not start";
    useUrl("http://127.0.0.1:" + port);
    const RunResult r = run({"rules"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // The error must leave standard output empty, so that a caller reading the rule list never
    // takes a message for a rule.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace policyctl_test
