#ifndef VELA_POLICY_PERSISTENCE_LOADINGHANDLE_H
#define VELA_POLICY_PERSISTENCE_LOADINGHANDLE_H

// The handle under the loads that do not grow with the namespace. It sits
// in front of the caller's handle and answers, from what the load has
// already read, the requests the rule's loading code makes: getInstance of
// an instance it holds and, holding a namespace's associations, References
// and Associators. Everything else, and every instance it does not hold
// (a member that is gone among them), goes to the caller's handle, so the
// answers and errors are the ones the default loader gets.

#include <string>
#include <unordered_map>
#include <vector>

#include <vela/cim/ForwardingHandle.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

namespace loading {

// Not synchronised; lives as long as the load that made it.
class LoadingHandle : public cim::ForwardingHandle {
 public:
  // `inner` outlives this handle. Paths without a namespace are taken as in
  // `clientNameSpace`.
  LoadingHandle(cim::CIMClientHandle& inner, const cim::String& clientNameSpace);

  // getInstance of `instance.getPath()` (its host ignored) is answered with
  // `instance` from now on. `asClass`: the class it was enumerated as (a
  // class filter of Associators admits it under that name); empty: its own.
  void remember(cim::CIMInstance instance, const cim::CIMName& asClass = cim::CIMName());
  // From now on References and Associators are answered from the held
  // associations and the remembered instances, as a server answers them,
  // without a request: References with the associations whose reference
  // `role` is the object (CIMObjectPath::equals), in the order they were
  // added; Associators with the remembered instances their other references
  // name. Adds `associations`, enumerated as instances of `assocClass`.
  void answerTraversals(const cim::CIMName& assocClass, std::vector<cim::CIMInstance> associations);
  // answerTraversals was called: References and Associators send nothing,
  // and getInstance of what they return sends nothing either.
  bool answersTraversals() const { return m_answersTraversals; }

  // Answered from what the load holds where it can; everything else goes
  // to the caller's handle.
  cim::CIMInstance getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                               cim::ELocalOnlyFlag localOnly,
                               cim::EIncludeQualifiersFlag includeQualifiers,
                               cim::EIncludeClassOriginFlag includeClassOrigin,
                               const cim::StringArray* propertyList) override;
  void associators(const cim::String& ns, const cim::CIMObjectPath& path,
                   cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& assocClass,
                   const cim::CIMName& resultClass, const cim::String& role,
                   const cim::String& resultRole, cim::EIncludeQualifiersFlag includeQualifiers,
                   cim::EIncludeClassOriginFlag includeClassOrigin,
                   const cim::StringArray* propertyList) override;
  void references(const cim::String& ns, const cim::CIMObjectPath& path,
                  cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& resultClass,
                  const cim::String& role, cim::EIncludeQualifiersFlag includeQualifiers,
                  cim::EIncludeClassOriginFlag includeClassOrigin,
                  const cim::StringArray* propertyList) override;

 private:
  // The held associations of class `assocClass` (any when empty) whose
  // reference `role` equals `path`, in order.
  std::vector<const cim::CIMInstance*> referencing(const cim::CIMObjectPath& path,
                                                   const cim::CIMName& assocClass,
                                                   const cim::String& role) const;
  // The remembered instance at `path`, or null.
  const cim::CIMInstance* held(const cim::CIMObjectPath& path) const;

  cim::String m_clientNameSpace;
  // A held instance and the class it was read as.
  struct Held {
    cim::CIMName asClass;
    cim::CIMInstance instance;
  };
  const Held* heldEntry(const cim::CIMObjectPath& path) const;

  std::unordered_map<std::string, Held> m_instances;  // by namespace and bucket key
  bool m_answersTraversals = false;
  std::vector<Held> m_associations;
  // Index into m_associations by the bucketKey of each reference they hold,
  // with the reference's property name.
  std::unordered_multimap<std::string, std::pair<std::size_t, cim::String>> m_referrers;
};

}  // namespace loading

#endif
