#ifndef POLICYCTL_CONTEXT_H
#define POLICYCTL_CONTEXT_H

#include <ostream>
#include <string>

#include <vela/cim/CIMClient.h>

#include "Endpoint.h"
#include "GlobalOptions.h"
#include "Repository.h"

namespace policyctl {

// What a command works with: the global options, standard output, and the
// client, opened on first use so that --help and usage errors never touch a
// repository or a server. Not copyable: it owns the connection.
class Context {
 public:
  Context(const GlobalOptions& options, std::ostream& out, std::ostream& err)
      : m_options(options), m_out(out), m_err(err) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const GlobalOptions& options() const { return m_options; }
  OutputFormat format() const { return m_options.output; }
  std::ostream& out() { return m_out; }
  // Writes "policyctl: warning: <what>" as one line on standard error: a
  // command that goes on after a fault says so there, never in its output.
  void warn(const std::string& what);

  // The client of the selected endpoint (selectEndpoint), or of the one
  // given to useEndpoint. Throws: what openConnection throws.
  cim::CIMClient& client();
  // As client(), for a command that only reads: an embedded repository is
  // opened read-only when it can be (Access::kRead). Once a client is open,
  // both return it.
  cim::CIMClient& readingClient();
  // Makes client() open `endpoint` instead. Requires: client() not called yet.
  void useEndpoint(const Endpoint& endpoint);
  // Closes the client, if open; client() would open it again.
  void close() { m_connection.client.reset(); }
  // Where the client points, once opened; empty before.
  const std::string& where() const { return m_connection.where; }
  // The password in use, empty when none: failures are scrubbed of it.
  const std::string& password() const { return m_connection.password; }

 private:
  const GlobalOptions& m_options;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_hasEndpoint = false;
  Endpoint m_endpoint;
  Connection m_connection;

  cim::CIMClient& open(Access access);
};

}  // namespace policyctl

#endif
