#ifndef VELA_CIM_EMBEDDEDHANDLE_H
#define VELA_CIM_EMBEDDEDHANDLE_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/Exception.h"
#include "vela/cim/Export.h"

namespace cim {

namespace embedded {
class Repository;
struct StoredInstance;
}  // namespace embedded

// A repository that cannot be opened or used as one: a file that is not a
// repository (not SQLite, or SQLite without the repository's tables and
// format marker), a repository of an unknown format version, a file that
// cannot be opened, or a storage failure. The message names the file.
class VELA_CIM_EXPORT RepositoryException : public Exception {
 public:
  using Exception::Exception;
};

// One stored instance whose bytes cannot be read (a damaged file): the
// message names the file and the instance (its path, or, when the path
// itself is damaged, its class, namespace and row). Only the operations that
// read that instance fail; the others, and the other instances, are unharmed.
class VELA_CIM_EXPORT DamagedInstanceException : public RepositoryException {
 public:
  using RepositoryException::RepositoryException;
};

// An in-process CIMOM: the handle that CIMClient uses for memory: and sqlite:
// URLs, and that a program may also build directly.
//
// Class declarations decide instance paths: createInstance builds the path
// from the instance's key properties (in class declaration order, inherited
// keys first) and the namespace. Every namespace exists; a class a namespace
// does not declare gives CIM_ERR_INVALID_CLASS for every operation on it.
// A path finds an instance by class name (ignoring case) and keys as a set
// (names ignoring case, string values case-sensitively, integers by value
// whatever their width, as keys decoded from the wire compare); a path
// without a namespace is in the operation's namespace.
// Instances keep exactly the properties sent, in the order sent (a property
// the class declares but the instance omits stays absent); enumerations
// deliver in creation order.
//
// Errors are CIMExceptions naming the object:
//   CIM_ERR_ALREADY_EXISTS    create of a path already stored
//   CIM_ERR_NOT_FOUND         get, modify or delete of a path not stored
//   CIM_ERR_INVALID_CLASS     a class the namespace does not declare
//   CIM_ERR_INVALID_PARAMETER a create without a key property (or with a
//                             NULL one), a property the class does not
//                             declare, an instance whose class differs from
//                             the path it is modified at
//   CIM_ERR_TYPE_MISMATCH     a non-NULL value of another type or array-ness
//                             than its declaration (an untyped numeric value
//                             takes the declared integer type when it fits)
//   CIM_ERR_FAILED            "Attempted to modify a key property": a modify
//                             whose instance changes a key value
// localOnly, includeQualifiers and includeClassOrigin change nothing:
// instances carry no qualifiers or class origins, and every stored property
// is returned (or those of the property list).
// A failed operation changes nothing. Storage failures of sqlite: are
// RepositoryExceptions.
//
// Transactions (CIMTransaction.h has the contract): beginTransaction opens
// one for the calling thread; every operation that thread makes until it
// ends belongs to it. memory: undoes a rolled-back transaction from an undo
// log; sqlite: runs it as one SQLite transaction, BEGIN IMMEDIATE to COMMIT,
// with one savepoint per operation.
//
// Thread safety: safe for concurrent use from several threads; one mutex
// serialises every operation on the repository, and while a thread has a
// transaction open, the other threads' operations (and transactions) wait
// until it ends. Enumerations deliver their results after releasing the
// mutex, so a result handler may call back into the handle. Two processes
// may share one sqlite: file: each operation, or each transaction, is one
// SQLite transaction, and a writer waits for the other's to end (a busy
// timeout of two minutes, then RepositoryException).
class VELA_CIM_EXPORT EmbeddedHandle : public CIMClientHandle {
 public:
  // Opens the repository named by `url`:
  //   memory:[?mof=FILE[&mof=FILE...]]       a fresh repository in memory
  //   sqlite:PATH[?mof=FILE[&mof=FILE...]]   the repository kept in the file
  //                                          PATH (created when absent or
  //                                          empty)
  //   sqlite:PATH?mode=ro                    the same, for reading only: the
  //                                          file must hold a repository, is
  //                                          never written (no -wal or -shm
  //                                          file either, when this process
  //                                          may not write it), and every
  //                                          operation that writes fails
  // PATH and FILE are percent-decoded. Each MOF file is loaded into
  // `nameSpace` with loadMOF, in the order given.
  // Throws: MalformedURLException for a URL of neither form or with another
  //         parameter; RepositoryException for a file that is not a
  //         repository or cannot be opened; MOFException for a bad MOF file;
  //         CIMException when a MOF declaration conflicts with the repository.
  static std::shared_ptr<EmbeddedHandle> open(const String& url, const String& nameSpace);

  ~EmbeddedHandle() override;
  EmbeddedHandle(const EmbeddedHandle&) = delete;
  EmbeddedHandle& operator=(const EmbeddedHandle&) = delete;

  // Declares `classes` in `ns`, in order: a superclass must be declared
  // before (here or earlier). Declaring a class again identically is
  // harmless; a different declaration replaces the old one while neither the
  // class nor a subclass has instances.
  // Throws: CIMException CIM_ERR_INVALID_SUPERCLASS for an undeclared
  //         superclass, CIM_ERR_CLASS_HAS_INSTANCES for a changed declaration
  //         of a class with instances. Nothing is declared on a throw.
  void addClasses(const String& ns, const CIMClassArray& classes);
  // Creates each instance in `ns`, in order, as createInstance does, except
  // that an instance whose path is already stored is left as it is.
  // Throws: as createInstance; the instances created before the failing one
  //         stay.
  void addInstances(const String& ns, const CIMInstanceArray& instances);
  // Compiles the MOF file `file` against the classes of `ns`, then declares
  // its classes (addClasses) and creates its instances (addInstances).
  // Throws: MOFException for a file that cannot be read or compiled; as
  //         addClasses and addInstances.
  void loadMOF(const String& ns, const String& file);
  // The classes declared in `ns`, in declaration order.
  CIMClassArray getClasses(const String& ns);

  // True.
  bool supportsTransactions() const override;
  bool inTransaction() const override;
  // Waits until no other thread has a transaction open on this handle.
  // Throws: CIMException CIM_ERR_FAILED when the calling thread has one
  //         already; RepositoryException when sqlite: cannot start one.
  void beginTransaction() override;
  // Throws: CIMException CIM_ERR_FAILED when the calling thread has none
  //         open; RepositoryException when sqlite: cannot commit (nothing of
  //         the transaction is then kept).
  void commitTransaction() override;
  // Nothing when the calling thread has no transaction open.
  void rollbackTransaction() noexcept override;

  CIMObjectPath createInstance(const String& ns, const CIMInstance& instance) override;
  CIMInstance getInstance(const String& ns, const CIMObjectPath& path, ELocalOnlyFlag localOnly,
                          EIncludeQualifiersFlag includeQualifiers,
                          EIncludeClassOriginFlag includeClassOrigin,
                          const StringArray* propertyList) override;
  // Without `propertyList` the stored instance becomes `instance` (a key
  // property it omits is kept); with one, only the listed properties change:
  // set when `instance` has them, removed when it has not.
  void modifyInstance(const String& ns, const CIMInstance& instance,
                      EIncludeQualifiersFlag includeQualifiers,
                      const StringArray* propertyList) override;
  void deleteInstance(const String& ns, const CIMObjectPath& path) override;
  void enumInstanceNames(const String& ns, const CIMName& className,
                         CIMObjectPathResultHandlerIFC& result) override;
  // Deep: the instances of `className` and of its subclasses; shallow: only
  // those of `className` itself.
  void enumInstances(const String& ns, const CIMName& className,
                     CIMInstanceResultHandlerIFC& result, EDeepFlag deep, ELocalOnlyFlag localOnly,
                     EIncludeQualifiersFlag includeQualifiers,
                     EIncludeClassOriginFlag includeClassOrigin,
                     const StringArray* propertyList) override;

  // The association operations, over an index of the references every
  // instance holds: a traversal reads the instances of its result and no
  // other. A reference finds its target by class (ignoring case), namespace
  // (the referring instance's when it names none; ignoring case) and keys as
  // paths find instances; the host is ignored. Results come in the creation
  // order of the associations; a far end that is not stored is left out, and
  // an object without associations (or not stored) has an empty result.
  // Errors: CIM_ERR_INVALID_PARAMETER for an object, association class or
  // References' result class the namespace does not declare;
  // CIM_ERR_INVALID_CLASS for an undeclared result class of Associators;
  // CIM_ERR_NOT_SUPPORTED for an object path without keys (a class).
  void associators(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                   const CIMName& assocClass, const CIMName& resultClass, const String& role,
                   const String& resultRole, EIncludeQualifiersFlag includeQualifiers,
                   EIncludeClassOriginFlag includeClassOrigin,
                   const StringArray* propertyList) override;
  void associatorNames(const String& ns, const CIMObjectPath& path,
                       CIMObjectPathResultHandlerIFC& result, const CIMName& assocClass,
                       const CIMName& resultClass, const String& role,
                       const String& resultRole) override;
  void references(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                  const CIMName& resultClass, const String& role,
                  EIncludeQualifiersFlag includeQualifiers,
                  EIncludeClassOriginFlag includeClassOrigin,
                  const StringArray* propertyList) override;
  void referenceNames(const String& ns, const CIMObjectPath& path,
                      CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                      const String& role) override;

 private:
  // Takes over `repository` (the storage open() chose). Requires:
  // `repository` is not null.
  VELA_CIM_NO_EXPORT explicit EmbeddedHandle(std::unique_ptr<embedded::Repository> repository);
  // Locks m_mutex once no other thread has a transaction open.
  VELA_CIM_NO_EXPORT std::unique_lock<std::mutex> lockForOperation();
  // The associations referring to `path` (toFarEnds false) or the objects at
  // their far ends (true), filtered, with their paths in their namespace.
  VELA_CIM_NO_EXPORT std::vector<embedded::StoredInstance> traverse(
      bool toFarEnds, const String& ns, const CIMObjectPath& path, const CIMName& assocClass,
      const CIMName& resultClass, const String& role, const String& resultRole);

  mutable std::mutex m_mutex;
  std::unique_ptr<embedded::Repository> m_repository;  // guarded by m_mutex
  bool m_hasTransaction = false;                       // guarded by m_mutex
  std::thread::id m_transactionOwner;                  // guarded by m_mutex
  std::condition_variable m_transactionEnded;          // signalled under m_mutex
};

}  // namespace cim

#endif
