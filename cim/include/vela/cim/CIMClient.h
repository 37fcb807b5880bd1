#ifndef VELA_CIM_CIMCLIENT_H
#define VELA_CIM_CIMCLIENT_H

#include <memory>
#include <string>

#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/CIMTransaction.h"
#include "vela/cim/ClientOptions.h"
#include "vela/cim/Enumeration.h"
#include "vela/cim/Export.h"
#include "vela/cim/NameSpace.h"

namespace cim {

// The client of one CIMOM namespace. All operations go to the namespace given
// at construction, in its canonical form (canonicalNameSpace), which
// getNameSpace returns.
//
// URLs:
//   http://[user[:password]@]host[:port]    CIM-XML over HTTP (port 5988)
//   https://[user[:password]@]host[:port]   CIM-XML over HTTPS (port 5989)
//   memory:[?mof=FILE[&mof=FILE...]]        a fresh in-process repository
//   sqlite:PATH[?mof=FILE[&mof=FILE...]]    a repository kept in one SQLite file
//   sqlite:PATH?mode=ro                     that file, for reading only
// The MOF files are compiled into the client's namespace.
//
// Not synchronised: a client is used from one thread at a time.
class VELA_CIM_EXPORT CIMClient {
 public:
  // Throws: InvalidNameSpaceException for a namespace name that names none
  // (checked before the URL is opened); MalformedURLException for a URL of
  // no form above; the repository's errors for memory: and sqlite: (a bad
  // MOF, a file that is not a repository).
  CIMClient(const String& url, const String& nameSpace,
            const ClientOptions& options = ClientOptions());
  // Uses `handle`, shared. Both throw InvalidNameSpaceException as above.
  CIMClient(std::shared_ptr<CIMClientHandle> handle, const String& nameSpace);
  // Uses `handle`, which the caller keeps alive while the client is in use.
  CIMClient(CIMClientHandle& handle, const String& nameSpace);

  const String& getNameSpace() const { return m_nameSpace; }
  CIMClientHandle& getHandle() const { return *m_handle; }

  // Whether beginTransaction can succeed: true for memory: and sqlite:,
  // false over CIM-XML.
  bool supportsTransactions() const { return m_handle->supportsTransactions(); }
  // Whether this thread has a transaction open on the client's handle (begun
  // through this client or another of the same handle): the client's
  // operations then belong to it. Always false over CIM-XML.
  bool inTransaction() const { return m_handle->inTransaction(); }
  // Begins a transaction on the client's handle (CIMTransaction.h has the
  // contract); the client's operations belong to it until it ends.
  // Throws: CIMException CIM_ERR_NOT_SUPPORTED over CIM-XML; CIM_ERR_FAILED
  //         when this thread already has a transaction open on the handle;
  //         RepositoryException when the storage cannot start one (sqlite:
  //         another writer held the file for longer than the busy timeout).
  CIMTransaction beginTransaction();

  // Every operation below goes to the client's namespace and throws:
  // CIMException for an error the CIMOM (or the embedded repository)
  // reports, with its status code; TransportException when the CIMOM cannot
  // be reached or its reply does not come (requestMayHaveArrived tells
  // whether the operation may have been applied); CIMXMLParseException for a
  // reply that is not the CIM-XML the operation expects; RepositoryException
  // for a failure of the embedded repository's storage.
  //
  // Returns the path of the new instance, namespace filled in.
  // Throws: CIM_ERR_ALREADY_EXISTS for a key another instance has;
  //         CIM_ERR_INVALID_CLASS for a class the namespace lacks.
  CIMObjectPath createInstance(const CIMInstance& instance);
  // Returns the instance at `path`; it remembers the path
  // (CIMInstance::getPath).
  // Throws: CIM_ERR_NOT_FOUND when there is none.
  CIMInstance getInstance(const CIMObjectPath& path, ELocalOnlyFlag localOnly = E_NOT_LOCAL_ONLY,
                          EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
                          EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
                          const StringArray* propertyList = 0);
  // Stores `instance` at the path it remembers.
  // Throws: CIM_ERR_NOT_FOUND when no instance is there.
  void modifyInstance(const CIMInstance& instance,
                      EIncludeQualifiersFlag includeQualifiers = E_INCLUDE_QUALIFIERS,
                      const StringArray* propertyList = 0);
  // Throws: CIM_ERR_NOT_FOUND when no instance is at `path`.
  void deleteInstance(const CIMObjectPath& path);
  // Return (the E forms) or deliver to `result` the path of every instance
  // of `className` and of its subclasses.
  // Throws: CIM_ERR_INVALID_CLASS for a class the namespace lacks; what
  //         `result` throws ends the operation and reaches the caller.
  CIMObjectPathEnumeration enumInstanceNamesE(const CIMName& className);
  void enumInstanceNames(const CIMName& className, CIMObjectPathResultHandlerIFC& result);
  // Return or deliver every instance of `className` (and, when deep, of its
  // subclasses), each remembering its path.
  // Throws: as the name enumerations.
  CIMInstanceEnumeration enumInstancesE(
      const CIMName& className, EDeepFlag deep = E_DEEP,
      ELocalOnlyFlag localOnly = E_NOT_LOCAL_ONLY,
      EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
      EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
      const StringArray* propertyList = 0);
  void enumInstances(const CIMName& className, CIMInstanceResultHandlerIFC& result,
                     EDeepFlag deep = E_DEEP, ELocalOnlyFlag localOnly = E_NOT_LOCAL_ONLY,
                     EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
                     EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
                     const StringArray* propertyList = 0);

  // The association operations (see CIMClientHandle for the filters).
  // Return or deliver the objects found; none is not an error.
  // Throws: CIM_ERR_NOT_SUPPORTED from a server without them (and, on the
  //         embedded repository, for a path naming a class);
  //         CIM_ERR_INVALID_PARAMETER for a path naming no instance or a
  //         class the namespace lacks, or an unknown association class.
  CIMInstanceEnumeration associatorsE(
      const CIMObjectPath& path, const CIMName& assocClass = CIMName(),
      const CIMName& resultClass = CIMName(), const String& role = String(),
      const String& resultRole = String(),
      EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
      EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
      const StringArray* propertyList = 0);
  void associators(const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                   const CIMName& assocClass = CIMName(), const CIMName& resultClass = CIMName(),
                   const String& role = String(), const String& resultRole = String(),
                   EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
                   EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
                   const StringArray* propertyList = 0);
  CIMObjectPathEnumeration associatorNamesE(const CIMObjectPath& path,
                                            const CIMName& assocClass = CIMName(),
                                            const CIMName& resultClass = CIMName(),
                                            const String& role = String(),
                                            const String& resultRole = String());
  void associatorNames(const CIMObjectPath& path, CIMObjectPathResultHandlerIFC& result,
                       const CIMName& assocClass = CIMName(),
                       const CIMName& resultClass = CIMName(), const String& role = String(),
                       const String& resultRole = String());
  CIMInstanceEnumeration referencesE(
      const CIMObjectPath& path, const CIMName& resultClass = CIMName(),
      const String& role = String(),
      EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
      EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
      const StringArray* propertyList = 0);
  void references(const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                  const CIMName& resultClass = CIMName(), const String& role = String(),
                  EIncludeQualifiersFlag includeQualifiers = E_EXCLUDE_QUALIFIERS,
                  EIncludeClassOriginFlag includeClassOrigin = E_EXCLUDE_CLASS_ORIGIN,
                  const StringArray* propertyList = 0);
  CIMObjectPathEnumeration referenceNamesE(const CIMObjectPath& path,
                                           const CIMName& resultClass = CIMName(),
                                           const String& role = String());
  void referenceNames(const CIMObjectPath& path, CIMObjectPathResultHandlerIFC& result,
                      const CIMName& resultClass = CIMName(), const String& role = String());

 private:
  std::shared_ptr<CIMClientHandle> m_handle;
  String m_nameSpace;
};

}  // namespace cim

#endif
