#include "vela/cim/CIMTransaction.h"

#include <utility>

#include "vela/cim/CIMClient.h"

namespace cim {

CIMTransaction CIMClient::beginTransaction() {
  m_handle->beginTransaction();
  return CIMTransaction(m_handle);
}

CIMTransaction::~CIMTransaction() { rollback(); }

CIMTransaction::CIMTransaction(CIMTransaction&& other) noexcept
    : m_handle(std::move(other.m_handle)) {}

CIMTransaction& CIMTransaction::operator=(CIMTransaction&& other) noexcept {
  if (this != &other) {
    rollback();
    m_handle = std::move(other.m_handle);
  }
  return *this;
}

void CIMTransaction::commit() {
  if (!m_handle) throw CIMException(CIM_ERR_FAILED, "commit: the transaction is not open");
  // Ended whatever the outcome: a failed commit rolls back (the handle's
  // contract), so there is nothing left for the destructor to undo.
  const std::shared_ptr<CIMClientHandle> handle = std::move(m_handle);
  m_handle.reset();
  handle->commitTransaction();
}

void CIMTransaction::rollback() noexcept {
  if (!m_handle) return;
  const std::shared_ptr<CIMClientHandle> handle = std::move(m_handle);
  m_handle.reset();
  handle->rollbackTransaction();
}

}  // namespace cim
