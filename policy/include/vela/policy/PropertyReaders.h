#ifndef VELA_POLICY_PROPERTYREADERS_H
#define VELA_POLICY_PROPERTYREADERS_H

#include <ctime>

#include <vela/cim/Bool.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/String.h>
#include <vela/policy/Export.h>

// Typed readers of one property of an instance. An absent property and a
// NULL value give the reader's default; a value of another type is handed to
// the strict CIMValue conversion, whose cim::ValueCastException reaches the
// caller.

// Default: an empty (not null) path.
VELA_POLICY_EXPORT cim::CIMObjectPath getCIMObjectPathValue(cim::CIMInstance instance,
                                                            cim::String name);
// Default 0.0.
VELA_POLICY_EXPORT double getCIMReal64Value(cim::CIMInstance instance, cim::String name);
// Default 0.0.
VELA_POLICY_EXPORT float getCIMReal32Value(cim::CIMInstance instance, cim::String name);
// Default 0.
VELA_POLICY_EXPORT unsigned int getCIMUInt32Value(cim::CIMInstance instance, cim::String name);
// Default 0.
VELA_POLICY_EXPORT unsigned short getCIMUInt16Value(cim::CIMInstance instance, cim::String name);
// Default 0. A failed conversion throws, as every other reader's does.
VELA_POLICY_EXPORT unsigned long long getCIMUInt64Value(cim::CIMInstance instance,
                                                        cim::String name);
// Seconds since the epoch of a datetime value; -1 for an absent or NULL
// property and for a value of any other type (a datetime one second before
// the epoch also gives -1). Throws: DateTimeException for an interval.
VELA_POLICY_EXPORT std::time_t getCIMTimeValue(cim::CIMInstance instance, cim::String name);
// Default: the empty string.
VELA_POLICY_EXPORT cim::String getCIMStringValue(cim::CIMInstance instance, cim::String name);
// Default false.
VELA_POLICY_EXPORT cim::Bool getCIMBoolValue(cim::CIMInstance instance, cim::String name);
// Element `index` (0 is the first) of a string array; the empty string when
// absent, NULL, or the index is not below the array's size.
VELA_POLICY_EXPORT cim::String getCIMStringArrayValue(cim::CIMInstance instance, cim::String name,
                                                      unsigned int index);

#endif
