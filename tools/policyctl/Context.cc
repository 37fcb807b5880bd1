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
  }
  return *m_connection.client;
}

void Context::useEndpoint(const Endpoint& endpoint) {
  m_endpoint = endpoint;
  m_hasEndpoint = true;
}

void Context::warn(const std::string& what) {
  m_err << "policyctl: warning: " << oneLine(what) << '\n';
}

}  // namespace policyctl
