/*
 * Opens the connection on first use and settles an editing command's transaction and held output.
 * The first call to client() or readingClient() fixes the access mode, and later calls share that
 * client. Afterwards finishEditing or abandonEditing decides whether the held text reaches
 * `m_out`.
 */
#include "Context.h"

#include "Failure.h"

namespace policyctl {

cim::CIMClient& Context::client() { return open(Access::kWrite); }

cim::CIMClient& Context::readingClient() { return open(Access::kRead); }

cim::CIMClient& Context::open(Access access) {
  if (!m_connection.client) {
    if (!m_hasEndpoint) {
      m_endpoint = selectEndpoint(m_options);
      m_hasEndpoint = true;
    }
    openConnection(m_options, m_endpoint, m_connection, access, &m_err);
    // Begun only with the connection, so beginEditing must come before the first client call.
    if (m_editing && m_connection.client->supportsTransactions()) {
      m_transaction.emplace(m_connection.client->beginTransaction());
    }
  }
  return *m_connection.client;
}

void Context::finishEditing() {
  if (m_transaction) {
    std::optional<cim::CIMTransaction> transaction = std::move(m_transaction);
    // A moved-from optional still counts as full, hence the reset.
    m_transaction.reset();
    try {
      transaction->commit();
    } catch (...) {
      m_held.str(std::string());
      throw;
    }
  }
  m_out << m_held.str();
  m_held.str(std::string());
}

void Context::abandonEditing() {
  // Without a transaction, writes already sent stand, so their output is still printed.
  if (m_transaction) {
    m_transaction.reset();
    m_held.str(std::string());
  }
  m_out << m_held.str();
  m_held.str(std::string());
}

void Context::useEndpoint(const Endpoint& endpoint) {
  m_endpoint = endpoint;
  m_hasEndpoint = true;
}

void Context::useClient(std::unique_ptr<cim::CIMClient> client, const std::string& where) {
  m_connection.client = std::move(client);
  m_connection.where = where;
}

void Context::warn(const std::string& what) {
  m_err << "policyctl: warning: " << oneLine(what) << '\n';
}

}  // namespace policyctl
