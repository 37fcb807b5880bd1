#ifndef POLICYCTL_WRITERECORDER_H
#define POLICYCTL_WRITERECORDER_H

#include <vela/cim/ForwardingHandle.h>

#include <memory>
#include <string>
#include <vector>

namespace policyctl {

// One write a command sent: the operation, the instance's class, its keys
// (the path the server made or was given) and the properties written (for
// a modify with a property list, only those listed).
struct RecordedWrite {
  std::string operation;  // "CreateInstance", "ModifyInstance", "DeleteInstance"
  cim::CIMObjectPath path;
  cim::CIMPropertyArray properties;  // none for a delete
};

// A handle that forwards every operation to another and keeps a list of the
// writes, in the order sent (a write the inner handle refuses is not kept).
// Not synchronised: one thread at a time.
class WriteRecorder : public cim::ForwardingHandle {
 public:
  // Requires: `inner` is not null.
  explicit WriteRecorder(std::shared_ptr<cim::CIMClientHandle> inner)
      : ForwardingHandle(*inner), m_owned(std::move(inner)) {}

  const std::vector<RecordedWrite>& writes() const { return m_writes; }

  cim::CIMObjectPath createInstance(const cim::String& ns,
                                    const cim::CIMInstance& instance) override;
  void modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                      cim::EIncludeQualifiersFlag includeQualifiers,
                      const cim::StringArray* propertyList) override;
  void deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) override;

 private:
  std::shared_ptr<cim::CIMClientHandle> m_owned;
  std::vector<RecordedWrite> m_writes;
};

}  // namespace policyctl

#endif
