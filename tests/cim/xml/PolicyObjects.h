#ifndef VELA_TESTS_XML_POLICYOBJECTS_H
#define VELA_TESTS_XML_POLICYOBJECTS_H

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

#include <string>

namespace xml_test {

// The objects of the captured exchanges in ../shared/cimxml, built by hand:
// paths with their keys in the order the server sorts them (by name), all
// on system host1. `ns` is the namespace the path carries ("" for none).

cim::CIMObjectPath systemPath(const std::string& name, const std::string& ns);
cim::CIMObjectPath rulePath(const std::string& rule, const std::string& ns);
cim::CIMObjectPath conditionPath(const std::string& rule, const std::string& condition,
                                 const std::string& ns);
cim::CIMObjectPath actionPath(const std::string& rule, const std::string& action,
                              const std::string& ns);
// An association path; both references carry `ns` too.
cim::CIMObjectPath conditionInRulePath(const std::string& rule, const std::string& condition,
                                       const std::string& ns);
cim::CIMObjectPath actionInRulePath(const std::string& rule, const std::string& action,
                                    const std::string& ns);

// Append one property to `inst` (setProperty) and return it.
cim::CIMInstance& addString(cim::CIMInstance& inst, const char* name, const char* value);
cim::CIMInstance& addUInt16(cim::CIMInstance& inst, const char* name, unsigned short value);
cim::CIMInstance& addBoolean(cim::CIMInstance& inst, const char* name, bool value);
cim::CIMInstance& addNullString(cim::CIMInstance& inst, const char* name);
cim::CIMInstance& addReference(cim::CIMInstance& inst, const char* name,
                               const cim::CIMObjectPath& ref);

// The fixed text of the rule webload's description, as stored.
extern const char* const kWebloadDescription;

}  // namespace xml_test

#endif
