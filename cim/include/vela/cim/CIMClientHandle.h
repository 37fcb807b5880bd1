#ifndef VELA_CIM_CIMCLIENTHANDLE_H
#define VELA_CIM_CIMCLIENTHANDLE_H

#include "vela/cim/Array.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Enumeration.h"
#include "vela/cim/Exception.h"
#include "vela/cim/Export.h"
#include "vela/cim/String.h"
#include "vela/cim/WBEMFlags.h"

namespace cim {

// What CIMClient talks to: one implementation per transport (CIM-XML over
// HTTP, the embedded repository) plus the test handles that wrap another.
// Every operation names its namespace. Errors reported by the CIMOM are
// CIMExceptions; failures to reach it are TransportExceptions.
//
// A handle is used from one thread at a time unless its class says otherwise.
//
// Transactions: a handle that has them (the embedded repository) overrides
// the five transaction operations below; CIMClient::beginTransaction and
// CIMTransaction (CIMTransaction.h) are how callers use them. The defaults
// are those of a CIMOM reached over CIM-XML, which has none: a handle that
// wraps another forwards all five.
class VELA_CIM_EXPORT CIMClientHandle {
 public:
  virtual ~CIMClientHandle() = default;

  // Whether beginTransaction can succeed. The default: false.
  virtual bool supportsTransactions() const { return false; }
  // Whether the calling thread has a transaction open on this handle (begun
  // through it or through any handle that wraps it): its operations then
  // belong to that transaction, and beginTransaction would throw. The
  // default: false.
  virtual bool inTransaction() const { return false; }
  // Starts a transaction of the calling thread: every operation until
  // commitTransaction or rollbackTransaction is one atomic, isolated unit.
  // Throws: CIMException CIM_ERR_NOT_SUPPORTED (the default, and a handle
  //         that has no transactions); CIM_ERR_FAILED when the calling thread
  //         already has one open on this handle; the storage's errors.
  virtual void beginTransaction() {
    throw CIMException(CIM_ERR_NOT_SUPPORTED,
                       "beginTransaction: this connection has no transactions (a CIMOM "
                       "reached over CIM-XML offers none); each operation stands alone");
  }
  // Makes the open transaction's changes durable, all of them or none.
  // Requires: the calling thread opened a transaction with beginTransaction.
  // Throws: the storage's errors; the transaction is then rolled back and
  //         ended. The default throws CIM_ERR_NOT_SUPPORTED.
  virtual void commitTransaction() {
    throw CIMException(CIM_ERR_NOT_SUPPORTED, "commitTransaction: no transaction is open");
  }
  // Undoes every change of the open transaction and ends it; nothing when
  // none is open. Never throws.
  virtual void rollbackTransaction() noexcept {}

  // Returns the path of the new instance, namespace filled in.
  virtual CIMObjectPath createInstance(const String& ns, const CIMInstance& instance) = 0;
  // Returns the stored instance; it remembers `path` (CIMInstance::getPath).
  virtual CIMInstance getInstance(const String& ns, const CIMObjectPath& path,
                                  ELocalOnlyFlag localOnly,
                                  EIncludeQualifiersFlag includeQualifiers,
                                  EIncludeClassOriginFlag includeClassOrigin,
                                  const StringArray* propertyList) = 0;
  // Stores `instance` at the path it remembers.
  virtual void modifyInstance(const String& ns, const CIMInstance& instance,
                              EIncludeQualifiersFlag includeQualifiers,
                              const StringArray* propertyList) = 0;
  virtual void deleteInstance(const String& ns, const CIMObjectPath& path) = 0;
  // Delivers the path of every instance of `className` and its subclasses.
  virtual void enumInstanceNames(const String& ns, const CIMName& className,
                                 CIMObjectPathResultHandlerIFC& result) = 0;
  // Delivers every instance of `className` (and, when deep, of its subclasses).
  virtual void enumInstances(const String& ns, const CIMName& className,
                             CIMInstanceResultHandlerIFC& result, EDeepFlag deep,
                             ELocalOnlyFlag localOnly, EIncludeQualifiersFlag includeQualifiers,
                             EIncludeClassOriginFlag includeClassOrigin,
                             const StringArray* propertyList) = 0;

  // The association operations (DSP0200). `path` is the object traversed
  // from: an instance path, or a path without keys naming a class. Empty
  // class names and roles are no filter:
  //   assocClass   the association's class (or a subclass of it)
  //   resultClass  References: the association's class; Associators: the
  //                far end's class (or a subclass of it)
  //   role         the association's property that refers to `path`
  //   resultRole   the association's property that refers to the far end
  // References delivers each association instance referring to `path`,
  // ReferenceNames their paths; Associators delivers each instance at the far
  // end of those associations, AssociatorNames their paths. Each delivered
  // instance remembers its path.
  // A handle that does not have them (the default here) throws CIMException
  // CIM_ERR_NOT_SUPPORTED, as a server without them answers.
  virtual void associators(const String& ns, const CIMObjectPath& path,
                           CIMInstanceResultHandlerIFC& result, const CIMName& assocClass,
                           const CIMName& resultClass, const String& role, const String& resultRole,
                           EIncludeQualifiersFlag includeQualifiers,
                           EIncludeClassOriginFlag includeClassOrigin,
                           const StringArray* propertyList);
  virtual void associatorNames(const String& ns, const CIMObjectPath& path,
                               CIMObjectPathResultHandlerIFC& result, const CIMName& assocClass,
                               const CIMName& resultClass, const String& role,
                               const String& resultRole);
  virtual void references(const String& ns, const CIMObjectPath& path,
                          CIMInstanceResultHandlerIFC& result, const CIMName& resultClass,
                          const String& role, EIncludeQualifiersFlag includeQualifiers,
                          EIncludeClassOriginFlag includeClassOrigin,
                          const StringArray* propertyList);
  virtual void referenceNames(const String& ns, const CIMObjectPath& path,
                              CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                              const String& role);
};

}  // namespace cim

#endif
