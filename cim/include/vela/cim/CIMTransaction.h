#ifndef VELA_CIM_CIMTRANSACTION_H
#define VELA_CIM_CIMTRANSACTION_H

#include <memory>

#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/Export.h"

namespace cim {

// One transaction of a CIMClient, open from CIMClient::beginTransaction until
// commit(), rollback() or destruction, whichever comes first.
//
//   if (client.supportsTransactions()) {
//     CIMTransaction tx = client.beginTransaction();
//     client.createInstance(a);
//     client.deleteInstance(b);
//     tx.commit();        // both, durably, or (on a throw) neither
//   }
//
// Contract, on the embedded repository (memory:, sqlite:): every operation
// of the client's handle made by the thread that began the transaction,
// through any client of that handle, belongs to it. They are one unit: a
// commit makes all of them durable at once (sqlite: one COMMIT, one fsync),
// a rollback, a destruction without commit, or the end of the process
// before commit undoes all of them, class declarations included. They are
// isolated: other threads' operations on the same handle wait until the
// transaction ends, and another process (or connection) on the same sqlite:
// file cannot start a write of its own until then; its reads see the state
// before the transaction. An operation that fails inside the transaction
// (CIM_ERR_NOT_FOUND, say) undoes only itself: the transaction stays open
// and the operations before it stay in it.
//
// A CIMOM over CIM-XML has no transactions: beginTransaction throws
// CIM_ERR_NOT_SUPPORTED there (test supportsTransactions first).
//
// Movable, not copyable: exactly one object ends a transaction. Keeps the
// handle alive while open. Not synchronised: used by the thread that began it.
class VELA_CIM_EXPORT CIMTransaction {
 public:
  // Rolls the transaction back unless it was committed or rolled back.
  ~CIMTransaction();
  CIMTransaction(CIMTransaction&& other) noexcept;
  // Rolls back this object's open transaction, then takes over `other`'s.
  CIMTransaction& operator=(CIMTransaction&& other) noexcept;
  CIMTransaction(const CIMTransaction&) = delete;
  CIMTransaction& operator=(const CIMTransaction&) = delete;

  // Makes every change of the transaction durable and ends it.
  // Requires: isOpen().
  // Throws: CIMException CIM_ERR_FAILED when the transaction is not open;
  //         the storage's errors (RepositoryException: a full disk, say), in
  //         which case nothing of the transaction is kept and it is ended.
  void commit();
  // Undoes every change of the transaction and ends it; nothing when it is
  // not open.
  void rollback() noexcept;
  // True from beginTransaction until commit, rollback or a move away.
  bool isOpen() const { return static_cast<bool>(m_handle); }

 private:
  friend class CIMClient;
  // Takes over the transaction begun on `handle`.
  explicit CIMTransaction(std::shared_ptr<CIMClientHandle> handle) : m_handle(std::move(handle)) {}

  std::shared_ptr<CIMClientHandle> m_handle;  // null when not open
};

}  // namespace cim

#endif
