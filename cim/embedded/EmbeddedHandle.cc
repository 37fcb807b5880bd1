/*
 * Serves class and instance operations from one repository, kept in SQLite or in memory. An
 * operation takes the lock from lockForOperation, opens a RepositoryTransaction, folds namespace
 * and class name into lookup keys and works on the rows they select; it reaches tx.commit() after
 * its checks have passed. Instances are conformed to their class before they are stored or
 * compared. The mutex, the transaction flag and the owning thread together make other threads'
 * operations wait while one thread has a transaction open. Enumerations collect their results
 * under the lock and deliver them after releasing it.
 */
#include "vela/cim/EmbeddedHandle.h"

#include <thread>
#include <utility>

#include "ClassCatalog.h"
#include "InstanceRules.h"
#include "KeyText.h"
#include "MemoryRepository.h"
#include "Repository.h"
#include "RepositoryURL.h"
#include "SqliteRepository.h"
#include "StoredEncoding.h"
#include "vela/cim/MOFCompiler.h"

namespace cim {

using embedded::classKey;
using embedded::ClassView;
using embedded::keyText;
using embedded::namespaceKey;
using embedded::RepositoryTransaction;
using embedded::StoredInstance;

namespace {

// The namespace an operation on `path` addresses: the path's own, or the
// operation's when the path has none.
String namespaceOf(const String& ns, const CIMObjectPath& path) {
  return path.getNameSpace().empty() ? ns : path.getNameSpace();
}

// Takes the path by value: the caller's path keeps its own namespace, and a temporary or moved
// path is reused without another copy.
CIMObjectPath inNamespace(CIMObjectPath path, const String& ns) {
  path.setNameSpace(ns);
  return path;
}

// Shared by requireClass and requireClassKey, so that an undeclared class gives the same error
// whichever lookup an operation uses.
[[noreturn]] void undeclared(const String& ns, const CIMName& className) {
  throw CIMException(CIM_ERR_INVALID_CLASS, String("Class ") + className.toString() +
                                                " is not declared in namespace " + ns);
}

// For operations that check instances against the class: its merged view.
ClassView requireClass(const embedded::Repository& repository, const String& ns,
                       const CIMName& className) {
  // The view is filled by the catalog and returned by value; undeclared() does not return, so a
  // view that was not filled cannot reach the caller.
  ClassView view;
  if (!repository.catalog().view(namespaceKey(ns), className, view)) undeclared(ns, className);
  return view;
}

// For operations that only address instances: the class key, without
// copying the declaration into a view (that copy took most of a read).
// `nsKey` is namespaceKey(ns).
String requireClassKey(const embedded::Repository& repository, const String& ns,
                       const String& nsKey, const CIMName& className) {
  String key = classKey(className);
  if (!repository.catalog().findByKey(nsKey, key)) undeclared(ns, className);
  return key;
}

// Checked before the lock is taken, so a malformed path is refused without waiting for another
// thread's transaction.
void requireAddressable(const CIMObjectPath& path, const char* operation) {
  if (path.isNull() || path.getClassCIMName().empty()) {
    throw CIMException(CIM_ERR_INVALID_PARAMETER,
                       String(operation) + ": the path names no instance");
  }
}

// True when the superclass chain of `cls` leads back to it: a redeclaration
// would make a class its own ancestor.
bool isOwnAncestor(const embedded::ClassCatalog& catalog, const String& nsKey,
                   const CIMClass& cls) {
  // Bounds the walk. A chain without repetition cannot visit more classes than the namespace
  // declares, so a longer one is circling among other classes and the loop gives up instead of
  // running forever.
  const std::size_t limit = catalog.classes(nsKey).size();
  const CIMClass* c = &cls;
  for (std::size_t steps = 0; steps <= limit && !c->getSuperClass().empty(); ++steps) {
    // With A under B and B redeclared under A, checking B goes to A in the first step and back to
    // B in the second, which returns true.
    c = catalog.find(nsKey, c->getSuperClass());
    // A superclass the catalog does not hold ends the chain, so no cycle can pass through it.
    if (!c) return false;
    if (c->getName() == cls.getName()) return true;
  }
  return false;
}

// Puts the namespace that was searched into the message, which may differ from the operation's own
// when the path brought one.
[[noreturn]] void notFound(const CIMObjectPath& path, const String& ns) {
  throw CIMException(CIM_ERR_NOT_FOUND,
                     String("Instance ") + inNamespace(path, ns).toString() + " does not exist");
}

}  // namespace

// Builds the repository the URL asks for, then loads its MOF files in the order listed, so a later
// file can build on classes from an earlier one. An exception from any file leaves open() without
// returning a handle.
std::shared_ptr<EmbeddedHandle> EmbeddedHandle::open(const String& url, const String& nameSpace) {
  const embedded::RepositoryURL parsed = embedded::parseRepositoryURL(url);
  std::unique_ptr<embedded::Repository> repository;
  if (parsed.kind == embedded::RepositoryURL::SQLITE) {
    repository.reset(new embedded::SqliteRepository(parsed.path, parsed.readOnly));
  } else {
    repository.reset(new embedded::MemoryRepository());
  }
  // The handle owns the repository from here on. The MOF files are loaded through its public
  // operations, so they pass the same checks as a client's calls.
  std::shared_ptr<EmbeddedHandle> handle(new EmbeddedHandle(std::move(repository)));
  for (const String& file : parsed.mofFiles) handle->loadMOF(nameSpace, file);
  return handle;
}

EmbeddedHandle::EmbeddedHandle(std::unique_ptr<embedded::Repository> repository)
    : m_repository(std::move(repository)) {}

// A transaction still open when the handle goes away is undone, whichever thread began it. No lock
// is taken, so no other thread may still be using the handle.
EmbeddedHandle::~EmbeddedHandle() {
  if (m_hasTransaction) m_repository->rollbackTransaction();
}

// Waits until no transaction is open or the open one belongs to the calling thread, and returns
// with the mutex held. The mutex is not recursive: a method holding this lock must not call
// another public operation of the handle.
std::unique_lock<std::mutex> EmbeddedHandle::lockForOperation() {
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  // The predicate is tested again under the mutex after each wake-up, so of several woken threads
  // one may begin a transaction and the others go back to waiting.
  m_transactionEnded.wait(lock, [&] { return !m_hasTransaction || m_transactionOwner == self; });
  return lock;
}

bool EmbeddedHandle::supportsTransactions() const { return true; }

// Answers for the calling thread alone. It does not wait for another thread's transaction to end;
// it returns false while one is open.
bool EmbeddedHandle::inTransaction() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_hasTransaction && m_transactionOwner == std::this_thread::get_id();
}

// The mutex is released on return but the transaction stays open. From then on the flag and the
// owner, not the mutex, hold back other threads until commit or rollback.
void EmbeddedHandle::beginTransaction() {
  const std::unique_lock<std::mutex> lock = lockForOperation();
  // After the wait, a set flag can only mean that this same thread is the owner, so this is a
  // nested begin and not a conflict with another thread.
  if (m_hasTransaction) {
    throw CIMException(CIM_ERR_FAILED,
                       "beginTransaction: this thread already has a transaction open on the "
                       "repository; transactions do not nest");
  }
  // The flag is set after the repository has begun. If the repository throws here, the handle
  // still counts as having no transaction and nobody is left waiting.
  m_repository->beginTransaction();
  m_hasTransaction = true;
  m_transactionOwner = std::this_thread::get_id();
}

// Locks the mutex directly instead of through lockForOperation: a thread that owns no transaction
// gets the error at once rather than waiting for the owner to finish.
void EmbeddedHandle::commitTransaction() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_hasTransaction || m_transactionOwner != std::this_thread::get_id()) {
    throw CIMException(CIM_ERR_FAILED,
                       "commitTransaction: this thread has no transaction open on the repository");
  }
  // The flag is cleared before the repository commits, so an exception from the commit does not
  // leave other threads blocked. The mutex is still held, so threads woken by the notification
  // cannot proceed until the commit has returned or thrown.
  m_hasTransaction = false;
  m_transactionEnded.notify_all();
  m_repository->commitTransaction();
}

// A call from a thread without a transaction does nothing, so cleanup code can call this without
// asking inTransaction() first.
void EmbeddedHandle::rollbackTransaction() noexcept {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_hasTransaction || m_transactionOwner != std::this_thread::get_id()) return;
  m_hasTransaction = false;
  m_transactionEnded.notify_all();
  m_repository->rollbackTransaction();
}

// Applies the declarations to a copy of the catalog one by one and hands the changed ones to the
// repository together at the end. A refused declaration therefore stops the batch before any of it
// is stored.
void EmbeddedHandle::addClasses(const String& ns, const CIMClassArray& classes) {
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::WRITE);
  const String nsKey = namespaceKey(ns);
  const embedded::ClassCatalog& current = m_repository->catalog();
  // Later declarations are checked against this copy, so a class may name a superclass that comes
  // earlier in the same array. The reverse order is refused.
  embedded::ClassCatalog next = current;
  CIMClassArray changed;
  for (const CIMClass& cls : classes) {
    const String name = cls.getName().toString();
    if (name.empty()) {
      throw CIMException(CIM_ERR_INVALID_PARAMETER, "A class declaration has no name");
    }
    if (!cls.getSuperClass().empty() && !next.find(nsKey, cls.getSuperClass())) {
      throw CIMException(CIM_ERR_INVALID_SUPERCLASS,
                         String("Class ") + name + " names the superclass " +
                             cls.getSuperClass().toString() + ", which namespace " + ns +
                             " does not declare");
    }
    const CIMClass* before = next.find(nsKey, cls.getName());
    // A declaration whose encoding equals the present one is skipped before the instance check.
    // Declaring a class again unchanged therefore succeeds even when it has instances.
    if (before && embedded::encodeClass(*before) == embedded::encodeClass(cls)) continue;
    // Looks in the catalog as stored, not in the copy: a class that is new in this batch cannot
    // have instances yet. Subclasses are checked too, because their instances also depend on this
    // declaration.
    if (current.find(nsKey, cls.getName())) {
      for (const String& affected : current.withSubclasses(nsKey, cls.getName())) {
        if (m_repository->hasInstances(nsKey, classKey(affected))) {
          throw CIMException(CIM_ERR_CLASS_HAS_INSTANCES,
                             String("Class ") + name + " of namespace " + ns +
                                 " has instances and cannot be declared differently");
        }
      }
    }
    // Must precede the cycle check, which follows superclass names through the catalog and has to
    // find the new declaration there.
    next.put(nsKey, cls);
    if (isOwnAncestor(next, nsKey, cls)) {
      throw CIMException(CIM_ERR_INVALID_SUPERCLASS,
                         String("Class ") + name + " would be its own superclass");
    }
    changed.push_back(cls);
  }
  if (!changed.empty()) m_repository->putClasses(nsKey, changed);
  tx.commit();
}

// Creates the instances one at a time, each in its own operation. One that already exists is
// skipped and the stored one stays as it is, so loading the same MOF file again does not fail or
// overwrite. Other errors stop the loop, with the earlier instances already created.
void EmbeddedHandle::addInstances(const String& ns, const CIMInstanceArray& instances) {
  for (const CIMInstance& instance : instances) {
    try {
      createInstance(ns, instance);
    } catch (const CIMException& e) {
      if (e.getErrNo() != CIM_ERR_ALREADY_EXISTS) throw;
    }
  }
}

// The file is compiled against the classes the namespace already has. Classes must go in before
// instances, since createInstance refuses an undeclared class. The three steps lock separately;
// they cannot share one lock because the mutex is not recursive.
void EmbeddedHandle::loadMOF(const String& ns, const String& file) {
  MOFCompilation compiled = compileMOFFile(file, getClasses(ns));
  addClasses(ns, compiled.classes);
  addInstances(ns, compiled.instances);
}

CIMClassArray EmbeddedHandle::getClasses(const String& ns) {
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::READ);
  CIMClassArray classes = m_repository->catalog().classes(namespaceKey(ns));
  tx.commit();
  return classes;
}

// The path is derived from the key properties of the conformed instance; a path the caller's
// instance carries is ignored. Conforming comes first so that keys have their declared types.
CIMObjectPath EmbeddedHandle::createInstance(const String& ns, const CIMInstance& instance) {
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::WRITE);
  const String nsKey = namespaceKey(ns);
  const ClassView cls = requireClass(*m_repository, ns, instance.getClassCIMName());
  StoredInstance created;
  created.instance = embedded::conformInstance(cls, instance, ns);
  // The stored path has no namespace. It is filled in from the request whenever a path is handed
  // out.
  created.path = embedded::instancePath(cls, created.instance, ns);
  const std::string key = keyText(created.path, nsKey);
  StoredInstance existing;
  // The existence check and the insert run under the same lock, so no other thread can create the
  // same instance in between.
  if (m_repository->find(nsKey, classKey(cls.name()), key, existing)) {
    throw CIMException(
        CIM_ERR_ALREADY_EXISTS,
        String("Instance ") + inNamespace(created.path, ns).toString() + " already exists");
  }
  m_repository->insert(nsKey, classKey(cls.name()), key, created);
  tx.commit();
  return inNamespace(created.path, ns);
}

// Looks among the rows of the class the path names, not among those of its subclasses. The unnamed
// flags have no effect on the result.
CIMInstance EmbeddedHandle::getInstance(const String& ns, const CIMObjectPath& path, ELocalOnlyFlag,
                                        EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                                        const StringArray* propertyList) {
  requireAddressable(path, "getInstance");
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::READ);
  const String where = namespaceOf(ns, path);
  const String nsKey = namespaceKey(where);
  const String clsKey = requireClassKey(*m_repository, where, nsKey, path.getClassCIMName());
  StoredInstance stored;
  if (!m_repository->find(nsKey, clsKey, keyText(path, nsKey), stored)) notFound(path, where);
  tx.commit();
  // stored is this call's own copy, so its instance can be moved out when no property list asks
  // for a selection.
  CIMInstance result = propertyList ? embedded::selectProperties(stored.instance, propertyList)
                                    : std::move(stored.instance);
  result.setPath(inNamespace(std::move(stored.path), where));
  return result;
}

// Finds the row through the path the instance carries or, without one, through its key properties,
// which must then all be present and not NULL. The row keeps its key and path; only the instance
// in it is replaced.
void EmbeddedHandle::modifyInstance(const String& ns, const CIMInstance& instance,
                                    EIncludeQualifiersFlag, const StringArray* propertyList) {
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::WRITE);
  const CIMObjectPath& remembered = instance.getPath();
  const bool addressed = !remembered.isNull() && !remembered.isEmpty();
  const String where = addressed ? namespaceOf(ns, remembered) : ns;
  const String nsKey = namespaceKey(where);
  const ClassView cls = requireClass(*m_repository, where, instance.getClassCIMName());
  // The row is looked up under the instance's class but with the path's keys, so the two classes
  // must agree or the keys would be searched in the wrong class.
  if (addressed && !(remembered.getClassCIMName() == instance.getClassCIMName())) {
    throw CIMException(CIM_ERR_INVALID_PARAMETER, String("modifyInstance: the instance of class ") +
                                                      instance.getClassName() +
                                                      " is addressed at " + remembered.toString() +
                                                      ", a path of another class");
  }
  const CIMInstance sent = embedded::conformInstance(cls, instance, where);
  const CIMObjectPath target = addressed ? remembered : embedded::instancePath(cls, sent, where);
  const std::string key = keyText(target, nsKey);
  StoredInstance stored;
  if (!m_repository->find(nsKey, classKey(cls.name()), key, stored)) notFound(target, where);
  // With a path for Name "a" and a property Name "b", the row of "a" is found and this call
  // refuses the change. Without it the row would stay under a key its own properties contradict.
  embedded::requireKeysUnchanged(cls, sent, inNamespace(stored.path, where), nsKey);
  m_repository->update(nsKey, classKey(cls.name()), key,
                       embedded::modifiedInstance(cls, stored.instance, sent, propertyList));
  tx.commit();
}

void EmbeddedHandle::deleteInstance(const String& ns, const CIMObjectPath& path) {
  requireAddressable(path, "deleteInstance");
  const std::unique_lock<std::mutex> lock = lockForOperation();
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::WRITE);
  const String where = namespaceOf(ns, path);
  const String nsKey = namespaceKey(where);
  const String clsKey = requireClassKey(*m_repository, where, nsKey, path.getClassCIMName());
  const std::string key = keyText(path, nsKey);
  StoredInstance stored;
  // The repository expects the row to exist when it erases. The copy found here serves as the
  // existence check and is not used further.
  if (!m_repository->find(nsKey, clsKey, key, stored)) notFound(path, where);
  m_repository->erase(nsKey, clsKey, key);
  tx.commit();
}

void EmbeddedHandle::enumInstanceNames(const String& ns, const CIMName& className,
                                       CIMObjectPathResultHandlerIFC& result) {
  std::vector<CIMObjectPath> found;
  {
    const std::unique_lock<std::mutex> lock = lockForOperation();
    RepositoryTransaction tx(*m_repository, RepositoryTransaction::READ);
    const String nsKey = namespaceKey(ns);
    // Called for its exception: an undeclared class is an error, whereas a declared class without
    // instances gives an empty enumeration.
    requireClassKey(*m_repository, ns, nsKey, className);
    std::vector<String> classKeys;
    for (const String& name : m_repository->catalog().withSubclasses(nsKey, className)) {
      classKeys.push_back(classKey(name));
    }
    found = m_repository->listPaths(nsKey, classKeys);
    tx.commit();
  }
  // Each path is freed as soon as it is delivered, so that the handler's
  // copy reuses its memory: an enumeration of many names keeps one set of
  // them, not two.
  for (CIMObjectPath& path : found) {
    // The handler runs after the lock is released, so it may call the handle again without
    // deadlocking, and a slow handler does not hold up other threads.
    CIMObjectPath delivered = std::move(path);
    result.handle(delivered.setNameSpace(ns));
  }
}

void EmbeddedHandle::enumInstances(const String& ns, const CIMName& className,
                                   CIMInstanceResultHandlerIFC& result, EDeepFlag deep,
                                   ELocalOnlyFlag, EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                                   const StringArray* propertyList) {
  std::vector<StoredInstance> found;
  {
    const std::unique_lock<std::mutex> lock = lockForOperation();
    RepositoryTransaction tx(*m_repository, RepositoryTransaction::READ);
    const String nsKey = namespaceKey(ns);
    const String clsKey = requireClassKey(*m_repository, ns, nsKey, className);
    std::vector<String> classKeys;
    // A deep enumeration gathers the keys of the class and its subclasses; otherwise the rows of
    // the named class alone are listed.
    if (deep == E_DEEP) {
      for (const String& name : m_repository->catalog().withSubclasses(nsKey, className)) {
        classKeys.push_back(classKey(name));
      }
    } else {
      classKeys.push_back(clsKey);
    }
    // Copies the rows out, so changes made while the results are being delivered do not affect
    // this enumeration.
    found = m_repository->list(nsKey, classKeys);
    tx.commit();
  }
  for (StoredInstance& s : found) {
    CIMInstance instance =
        propertyList ? embedded::selectProperties(s.instance, propertyList) : std::move(s.instance);
    instance.setPath(inNamespace(std::move(s.path), ns));
    result.handle(instance);
  }
}

}  // namespace cim
