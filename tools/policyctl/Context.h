#ifndef POLICYCTL_CONTEXT_H
#define POLICYCTL_CONTEXT_H

#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include <vela/cim/CIMClient.h>

#include "Endpoint.h"
#include "ExitStatus.h"
#include "GlobalOptions.h"
#include "Connection.h"

namespace policyctl {

// What a command works with: the global options, standard output, and the
// client, opened on first use so that --help and usage errors never touch a
// repository or a server. Not copyable: it owns the connection.
//
// An editing command (beginEditing) is one transaction on a store that has
// them (the embedded ones): it begins as the client opens, before the command
// reads anything, so that its read-modify-write is isolated from every other
// writer, and it is committed by finishEditing before anything is reported.
// What the command writes to out() meanwhile is held, and written only once
// the commit is done: a command that does not finish reports nothing but its
// failure. A store without transactions (a CIMOM) takes each request alone.
class Context {
 public:
  Context(const GlobalOptions& options, std::ostream& out, std::ostream& err)
      : m_options(options), m_out(out), m_err(err) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const GlobalOptions& options() const { return m_options; }
  OutputFormat format() const { return m_options.output; }
  // Standard output; while editing, the held output.
  std::ostream& out() { return m_editing ? m_held : m_out; }

  // Makes this an editing command. Requires: client() not called yet.
  void beginEditing() { m_editing = true; }
  // Whether the command's transaction is open.
  bool inTransaction() const { return m_transaction && m_transaction->isOpen(); }
  // Commits the command's transaction, if open, then writes the output held
  // so far. Throws: what CIMTransaction::commit throws (nothing is then kept,
  // and the held output is dropped).
  void finishEditing();
  // After a failure: drops the output held for a transaction that is rolled
  // back; writes it when there is none (what it reports was done).
  void abandonEditing();
  // Writes "policyctl: warning: <what>" as one line on standard error: a
  // command that goes on after a fault says so there, never in its output.
  void warn(const std::string& what);

  // The client of the selected endpoint (selectEndpoint), or of the one
  // given to useEndpoint; an editing command's transaction begins here.
  // Throws: what openConnection and CIMClient::beginTransaction throw.
  cim::CIMClient& client();
  // As client(), for a command that only reads: an embedded repository is
  // opened read-only when it can be (Access::kRead). Once a client is open,
  // both return it.
  cim::CIMClient& readingClient();
  // Makes client() open `endpoint` instead. Requires: client() not called yet.
  void useEndpoint(const Endpoint& endpoint);
  // Makes client() return `client`, shown in messages as `where` (a dry
  // run's copy of the server). Requires: client() not called yet.
  void useClient(std::unique_ptr<cim::CIMClient> client, const std::string& where);
  // Closes the client, if open; client() would open it again.
  // Requires: no transaction open (finishEditing first).
  void close() { m_connection.client.reset(); }
  // Where the client points, once opened; empty before.
  const std::string& where() const { return m_connection.where; }
  // The password in use, empty when none: failures are scrubbed of it.
  const std::string& password() const { return m_connection.password; }
  // The exit status of a command that completed: kOk unless the command
  // reports an outcome by it (diff: kDifferent; check: kProblemsFound).
  ExitStatus status() const { return m_status; }
  void setStatus(ExitStatus status) { m_status = status; }

 private:
  const GlobalOptions& m_options;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_hasEndpoint = false;
  Endpoint m_endpoint;
  Connection m_connection;
  bool m_editing = false;
  std::ostringstream m_held;
  // Declared after the connection, so that it rolls back before the
  // connection closes.
  std::optional<cim::CIMTransaction> m_transaction;
  ExitStatus m_status = ExitStatus::kOk;

  cim::CIMClient& open(Access access);
};

}  // namespace policyctl

#endif
