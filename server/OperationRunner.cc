/*
 * Turns one decoded CIM request into one repository call, and packs what comes back, or what was
 * thrown, into a single response. runOperation copies the operation and message id first, then
 * hands over to run, which picks the call by q.op and fills the response field that belongs to it.
 * Enumeration and association calls deliver their items one at a time to small handler objects,
 * which append them to the response's arrays. Association results also pass through withHost on
 * the way, so that their paths carry a namespace and a host.
 */
#include "OperationRunner.h"

#include <unistd.h>

#include <exception>

#include "vela/cim/Enumeration.h"
#include "vela/cim/Exception.h"

namespace vela {
namespace server {

namespace {

using cim::xml::Operation;
using cim::xml::OperationRequest;
using cim::xml::OperationResponse;

// Keeps two cases apart: null when the request has no property list, and a pointer to an empty
// array when it has an empty one. The pointer leads into `request`, so it is valid only while the
// request lives.
const cim::StringArray* propertyListOf(const OperationRequest& request) {
  return request.hasPropertyList ? &request.propertyList : nullptr;
}

template <class T>
class Collector : public cim::ResultHandlerIFC<T> {
 public:
  explicit Collector(cim::Array<T>& target) : m_target(target) {}

 protected:
  void doHandle(const T& item) override { m_target.push_back(item); }

 private:
  // Not owned: the array must outlive the handler. In run it is a field of the response, which
  // does.
  cim::Array<T>& m_target;
};

// The server's own host name, which the full paths of association replies
// carry.
const cim::String& hostName() {
  // Worked out on the first call and kept for the life of the process, so a later change of host
  // name is not picked up. C++ makes this initialisation safe when several threads arrive at once.
  static const cim::String name = [] {
    char buffer[256] = {};
    // The zeroed buffer and the size less one leave a closing NUL in place even if a long name is
    // cut at 255 bytes. A failed call or an empty name falls back to "localhost".
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') {
      return cim::String("localhost");
    }
    return cim::String(buffer);
  }();
  return name;
}

// Works on its own copy and fills only the blank parts, so a namespace or host that the repository
// already set is kept.
cim::CIMObjectPath withHost(cim::CIMObjectPath path, const cim::String& ns) {
  if (path.getNameSpace().empty()) path.setNameSpace(ns);
  if (path.getHost().empty()) path.setHost(hostName());
  return path;
}

// Collects what References, Associators (instances) or ReferenceNames,
// AssociatorNames (paths) deliver, with full paths.
template <class T>
class FullPathCollector : public cim::ResultHandlerIFC<T> {
 public:
  FullPathCollector(cim::Array<T>& target, const cim::String& ns) : m_target(target), m_ns(ns) {}

 protected:
  void doHandle(const T& item) override { m_target.push_back(full(item)); }

 private:
  cim::CIMObjectPath full(const cim::CIMObjectPath& path) const { return withHost(path, m_ns); }
  cim::CIMInstance full(const cim::CIMInstance& instance) const {
    // The delivered instance is const, so its path is completed on a copy.
    cim::CIMInstance copy = instance;
    copy.setPath(withHost(instance.getPath(), m_ns));
    return copy;
  }

  cim::Array<T>& m_target;
  cim::String m_ns;
};
using ObjectCollector = FullPathCollector<cim::CIMInstance>;
using NameCollector = FullPathCollector<cim::CIMObjectPath>;

void run(cim::CIMClientHandle& repository, const OperationRequest& q, OperationResponse& r) {
  using namespace cim::WBEMFlags;
  const cim::String& ns = q.nameSpace;
  const auto localOnly = q.localOnly ? E_LOCAL_ONLY : E_NOT_LOCAL_ONLY;
  const auto qualifiers = q.includeQualifiers ? E_INCLUDE_QUALIFIERS : E_EXCLUDE_QUALIFIERS;
  const auto classOrigin = q.includeClassOrigin ? E_INCLUDE_CLASS_ORIGIN : E_EXCLUDE_CLASS_ORIGIN;
  switch (q.op) {
    case Operation::CreateInstance:
      r.path = repository.createInstance(ns, q.instance);
      break;
    case Operation::GetInstance:
      r.instance =
          repository.getInstance(ns, q.path, localOnly, qualifiers, classOrigin, propertyListOf(q));
      break;
    case Operation::ModifyInstance:
      repository.modifyInstance(ns, q.instance, qualifiers, propertyListOf(q));
      break;
    case Operation::DeleteInstance:
      repository.deleteInstance(ns, q.path);
      break;
    case Operation::EnumerateInstanceNames: {
      Collector<cim::CIMObjectPath> collect(r.paths);
      repository.enumInstanceNames(ns, q.className, collect);
      break;
    }
    case Operation::EnumerateInstances: {
      Collector<cim::CIMInstance> collect(r.instances);
      repository.enumInstances(ns, q.className, collect, q.deepInheritance ? E_DEEP : E_SHALLOW,
                               localOnly, qualifiers, classOrigin, propertyListOf(q));
      break;
    }
    case Operation::References: {
      ObjectCollector collect(r.instances, ns);
      repository.references(ns, q.path, collect, q.resultClass, q.role, qualifiers, classOrigin,
                            propertyListOf(q));
      break;
    }
    case Operation::ReferenceNames: {
      NameCollector collect(r.paths, ns);
      repository.referenceNames(ns, q.path, collect, q.resultClass, q.role);
      break;
    }
    case Operation::Associators: {
      ObjectCollector collect(r.instances, ns);
      repository.associators(ns, q.path, collect, q.assocClass, q.resultClass, q.role, q.resultRole,
                             qualifiers, classOrigin, propertyListOf(q));
      break;
    }
    case Operation::AssociatorNames: {
      NameCollector collect(r.paths, ns);
      repository.associatorNames(ns, q.path, collect, q.assocClass, q.resultClass, q.role,
                                 q.resultRole);
      break;
    }
  }
}

// Leaves the result fields alone: items collected before a failure stay in the response, so
// isError must be looked at before them.
void setError(OperationResponse& r, int code, const cim::String& description) {
  r.isError = true;
  r.errorCode = code;
  r.errorDescription = description;
}

}  // namespace

OperationResponse runOperation(cim::CIMClientHandle& repository, const OperationRequest& request) {
  OperationResponse response;
  response.op = request.op;
  response.messageId = request.messageId;
  try {
    run(repository, request, response);
  } catch (const cim::CIMException& e) {
    setError(response, e.getErrNo(), e.getMessage());
  } catch (const std::exception& e) {
    setError(response, cim::CIM_ERR_FAILED, cim::String(e.what()));
  }
  return response;
}

}  // namespace server
}  // namespace vela
