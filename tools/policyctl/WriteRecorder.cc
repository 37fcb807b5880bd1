/*
 * Each override sends its write to the inner handle first and records it after that call returns.
 * An exception from the inner handle therefore leaves the list as it was.
 */
#include "WriteRecorder.h"

namespace policyctl {
namespace {

// A path without keys matches no name, so written() then drops nothing as a key.
bool isKey(const cim::CIMObjectPath& path, const cim::CIMName& name) {
  for (const cim::CIMProperty& key : path.getKeys()) {
    if (key.getName() == name) return true;
  }
  return false;
}

// The properties of `instance` that are not keys of `path`, those of
// `propertyList` only when there is one.
cim::CIMPropertyArray written(const cim::CIMInstance& instance, const cim::CIMObjectPath& path,
                              const cim::StringArray* propertyList) {
  cim::CIMPropertyArray properties;
  for (const cim::CIMProperty& p : instance.getProperties()) {
    if (isKey(path, p.getName())) continue;
    // A null list keeps every property that is not a key, while an empty one keeps none. With key
    // Name, properties Name, Enabled and Priority, and the list Name, Enabled, just Enabled is
    // left.
    if (propertyList) {
      bool listed = false;
      for (const cim::String& name : *propertyList)
        listed = listed || cim::CIMName(name) == p.getName();
      if (!listed) continue;
    }
    properties.push_back(p);
  }
  return properties;
}

}  // namespace

cim::CIMObjectPath WriteRecorder::createInstance(const cim::String& ns,
                                                 const cim::CIMInstance& instance) {
  // The returned path, not the one in `instance`, is recorded and decides which properties count
  // as keys.
  cim::CIMObjectPath path = inner().createInstance(ns, instance);
  m_writes.push_back(RecordedWrite{"CreateInstance", path, written(instance, path, nullptr)});
  return path;
}

void WriteRecorder::modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                                   cim::EIncludeQualifiersFlag includeQualifiers,
                                   const cim::StringArray* propertyList) {
  inner().modifyInstance(ns, instance, includeQualifiers, propertyList);
  m_writes.push_back(RecordedWrite{"ModifyInstance", instance.getPath(),
                                   written(instance, instance.getPath(), propertyList)});
}

void WriteRecorder::deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) {
  inner().deleteInstance(ns, path);
  // A delete carries no property values, so the path alone describes it.
  m_writes.push_back(RecordedWrite{"DeleteInstance", path, {}});
}

}  // namespace policyctl
