/*
 * Reads one named property of an instance as a plain value, giving a default when the property is
 * missing or NULL. Most readers go through read; those for paths, times and array elements test
 * for NULL themselves. Nothing here catches an exception, so a failed conversion reaches the
 * caller.
 */
#include <vela/policy/PropertyReaders.h>

#include <vela/cim/Array.h>
#include <vela/cim/CIMDataType.h>
#include <vela/cim/CIMDateTime.h>
#include <vela/cim/CIMValue.h>

using cim::CIMInstance;
using cim::CIMNULL;
using cim::CIMValue;
using cim::String;

namespace {

// The value of property `name`, NULL when the instance has none.
CIMValue valueOf(const CIMInstance& instance, const String& name) {
  return instance.getPropertyValue(cim::CIMName(name));
}

// The common pattern: the default for NULL, else the strict conversion.
template <class T>
T read(const CIMInstance& instance, const String& name, T result) {
  // The by-value parameter is both the default and the target of the conversion, which is why NULL
  // has to return before get is called.
  CIMValue value = valueOf(instance, name);
  if (value == CIMValue(CIMNULL)) return result;
  value.get(result);
  return result;
}

}  // namespace

cim::CIMObjectPath getCIMObjectPathValue(CIMInstance instance, String name) {
  cim::CIMObjectPath result;
  CIMValue value = valueOf(instance, name);
  if (value) result = value.toCIMObjectPath();
  return result;
}

double getCIMReal64Value(CIMInstance instance, String name) {
  return read<double>(instance, name, 0.0);
}

float getCIMReal32Value(CIMInstance instance, String name) {
  return read<float>(instance, name, 0.0f);
}

unsigned int getCIMUInt32Value(CIMInstance instance, String name) {
  return read<unsigned int>(instance, name, 0u);
}

unsigned short getCIMUInt16Value(CIMInstance instance, String name) {
  return read<unsigned short>(instance, name, static_cast<unsigned short>(0));
}

// A failed conversion reaches the caller like every other reader's: a
// library never ends its caller's process.
unsigned long long getCIMUInt64Value(CIMInstance instance, String name) {
  return read<unsigned long long>(instance, name, 0ull);
}

// Returns -1 for NULL and also for a value that is not a datetime, so unlike in the other readers
// a wrong type raises no conversion error here.
std::time_t getCIMTimeValue(CIMInstance instance, String name) {
  std::time_t result = -1;
  CIMValue value = valueOf(instance, name);
  if (value == CIMValue(CIMNULL)) return result;
  if (value.getType() != cim::CIMDataType::DATETIME) return result;
  cim::CIMDateTime stamp;
  value.get(stamp);
  return stamp.toDateTime().get();
}

String getCIMStringValue(CIMInstance instance, String name) {
  return read<String>(instance, name, String());
}

cim::Bool getCIMBoolValue(CIMInstance instance, String name) {
  return read<cim::Bool>(instance, name, cim::Bool(false));
}

// The index counts from 0. An index past the end gives an empty string, just as an empty element
// does: for {"a", ""} both 1 and 2 return "".
String getCIMStringArrayValue(CIMInstance instance, String name, unsigned int index) {
  String result;
  CIMValue value = valueOf(instance, name);
  if (value == CIMValue(CIMNULL)) return result;
  cim::StringArray elements;
  value.get(elements);
  if (index < elements.size()) result = elements[index];
  return result;
}
