// HTTPS: the client verifies the server's certificate and host name unless
// told not to, trusts a CA given as caFile, and reports each refusal as TLS.
// Certificates are made for each run with the openssl command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ServerFixture.h"
#include "TemporaryDirectory.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"

namespace {

using namespace cim;
using vela::test::RunningServer;
using vela::test::runToCompletion;
using vela_test::TemporaryDirectory;

const char kOpenssl[] = "/usr/bin/openssl";

// A CA, a certificate it signed for 127.0.0.1, one it signed for another
// host, and a self-signed one for 127.0.0.1.
class Certificates {
 public:
  Certificates() {
    const std::string d = m_dir.path() + "/";
    run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=vela test CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign"});
    signedFor("server", "subjectAltName=IP:127.0.0.1,DNS:localhost");
    signedFor("elsewhere", "subjectAltName=DNS:cimom.elsewhere.example");
    run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", d + "self.key", "-out", d + "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1"});
  }

  std::string file(const std::string& name) const { return m_dir.path() + "/" + name; }
  bool ok() const { return m_ok; }
  const std::string& failure() const { return m_failure; }

 private:
  void signedFor(const std::string& name, const std::string& extensions) {
    const std::string d = m_dir.path() + "/";
    const std::string ext = m_dir.write(name + ".ext", extensions + "\n");
    run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         d + name + ".key", "-out", d + name + ".csr", "-subj", "/CN=" + name});
    run({"x509", "-req", "-in", d + name + ".csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-out", d + name + ".pem", "-days", "2", "-extfile", ext});
  }

  void run(std::vector<std::string> args) {
    if (!m_ok) return;
    args.insert(args.begin(), kOpenssl);
    const vela::test::Completed done = runToCompletion(args);
    if (done.exitStatus != 0) {
      m_ok = false;
      m_failure = done.output;
    }
  }

  TemporaryDirectory m_dir;
  bool m_ok = true;
  std::string m_failure;
};

class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (::access(kOpenssl, X_OK) == 0) s_certificates = new Certificates();
  }
  static void TearDownTestSuite() {
    delete s_certificates;
    s_certificates = nullptr;
  }
  void SetUp() override {
    if (s_certificates == nullptr) GTEST_SKIP() << kOpenssl << " is missing: no certificates";
    ASSERT_TRUE(s_certificates->ok()) << s_certificates->failure();
  }

  // A server presenting the certificate `name`.pem.
  std::unique_ptr<RunningServer> serverWith(const std::string& name) {
    vela::server::CimServerOptions options;
    options.tlsCertFile = s_certificates->file(name + ".pem");
    options.tlsKeyFile = s_certificates->file(name + ".key");
    return std::make_unique<RunningServer>(options);
  }

  // Returns "" when an enumeration over https succeeds, else the failure.
  static std::string attempt(const std::string& url, const ClientOptions& options) {
    try {
      CIMClient(String(url), "root/cimv2", options)
          .enumInstanceNamesE("Vantrel_UnitaryComputerSystem");
      return "";
    } catch (const TransportException& e) {
      EXPECT_EQ(std::string(e.what()).find("Tls-Pa55"), std::string::npos) << e.what();
      return std::to_string(e.getKind()) + " " + e.what();
    }
  }

  static std::string httpsUrl(int port) {
    return "https://admin:Tls-Pa55@127.0.0.1:" + std::to_string(port);
  }

  static ClientOptions trusting(const std::string& caFile) {
    ClientOptions options;
    options.caFile = caFile;
    return options;
  }

  static Certificates* s_certificates;
};

Certificates* TlsTest::s_certificates = nullptr;

const std::string kTls = std::to_string(TransportException::TLS) + " ";

TEST_F(TlsTest, CertificateSignedByTheGivenCaIsAccepted) {
  auto server = serverWith("server");
  EXPECT_EQ(attempt(httpsUrl(server->port()), trusting(s_certificates->file("ca.pem"))), "");
}

TEST_F(TlsTest, UnknownCaIsRefusedByDefault) {
  auto server = serverWith("server");
  const std::string failure = attempt(httpsUrl(server->port()), ClientOptions());
  EXPECT_EQ(failure.rfind(kTls, 0), 0u) << failure;
  EXPECT_NE(failure.find("EnumerateInstanceNames at https://admin@127.0.0.1:"), std::string::npos)
      << failure;
}

TEST_F(TlsTest, SelfSignedCertificateIsRefusedUnlessItIsTheCa) {
  auto server = serverWith("self");
  const std::string failure =
      attempt(httpsUrl(server->port()), trusting(s_certificates->file("ca.pem")));
  EXPECT_EQ(failure.rfind(kTls, 0), 0u) << failure;
  EXPECT_EQ(attempt(httpsUrl(server->port()), trusting(s_certificates->file("self.pem"))), "");
}

TEST_F(TlsTest, CertificateForAnotherHostIsRefused) {
  auto server = serverWith("elsewhere");
  const std::string failure =
      attempt(httpsUrl(server->port()), trusting(s_certificates->file("ca.pem")));
  EXPECT_EQ(failure.rfind(kTls, 0), 0u) << failure;
}

TEST_F(TlsTest, VerificationTurnedOffExplicitlyAcceptsAnyCertificate) {
  auto server = serverWith("elsewhere");
  ClientOptions options;
  options.verifyPeer = false;
  EXPECT_EQ(attempt(httpsUrl(server->port()), options), "");
}

TEST_F(TlsTest, MismatchedSchemesFail) {
  auto tlsServer = serverWith("server");
  const std::string plainToTls = attempt(
      "http://admin:Tls-Pa55@127.0.0.1:" + std::to_string(tlsServer->port()), ClientOptions());
  EXPECT_NE(plainToTls, "");
  RunningServer plainServer;
  const std::string tlsToPlain =
      attempt(httpsUrl(plainServer.port()), trusting(s_certificates->file("ca.pem")));
  EXPECT_EQ(tlsToPlain.rfind(kTls, 0), 0u) << tlsToPlain;
}

TEST_F(TlsTest, UnusableCertificateFilesStopTheServer) {
  vela::server::CimServerOptions options;
  options.repositoryUrl = "memory:";
  options.tlsCertFile = s_certificates->file("server.pem");
  options.tlsKeyFile = s_certificates->file("self.key");  // not the certificate's key
  EXPECT_THROW(vela::server::CimServer server(options), std::runtime_error);
  options.tlsKeyFile.clear();
  EXPECT_THROW(vela::server::CimServer server(options), std::runtime_error);
}

}  // namespace
