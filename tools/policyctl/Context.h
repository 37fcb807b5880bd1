#ifndef POLICYCTL_CONTEXT_H
#define POLICYCTL_CONTEXT_H

#include <ostream>
#include <string>

#include <vela/cim/CIMClient.h>

#include "Endpoint.h"
#include "ExitStatus.h"
#include "GlobalOptions.h"
#include "Repository.h"

namespace policyctl {

// What a command works with: the global options, standard output, and the
// client, opened on first use so that --help and usage errors never touch a
// repository or a server. Not copyable: it owns the connection.
class Context {
 public:
  Context(const GlobalOptions& options, std::ostream& out) : m_options(options), m_out(out) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const GlobalOptions& options() const { return m_options; }
  OutputFormat format() const { return m_options.output; }
  std::ostream& out() { return m_out; }

  // The client of the selected endpoint (selectEndpoint), or of the one
  // given to useEndpoint. Throws: what openConnection throws.
  cim::CIMClient& client();
  // Makes client() open `endpoint` instead. Requires: client() not called yet.
  void useEndpoint(const Endpoint& endpoint);
  // Makes client() return `client`, shown in messages as `where` (a dry
  // run's copy of the server). Requires: client() not called yet.
  void useClient(std::unique_ptr<cim::CIMClient> client, const std::string& where);
  // The exit status of a command that ends without failure: kOk unless the
  // command says otherwise (diff: kDifferent).
  ExitStatus status() const { return m_status; }
  void setStatus(ExitStatus status) { m_status = status; }
  // Closes the client, if open; client() would open it again.
  void close() { m_connection.client.reset(); }
  // Where the client points, once opened; empty before.
  const std::string& where() const { return m_connection.where; }
  // The password in use, empty when none: failures are scrubbed of it.
  const std::string& password() const { return m_connection.password; }

 private:
  const GlobalOptions& m_options;
  std::ostream& m_out;
  bool m_hasEndpoint = false;
  Endpoint m_endpoint;
  Connection m_connection;
  ExitStatus m_status = ExitStatus::kOk;
};

}  // namespace policyctl

#endif
