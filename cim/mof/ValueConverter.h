#ifndef VELA_CIM_MOF_VALUE_CONVERTER_H
#define VELA_CIM_MOF_VALUE_CONVERTER_H

#include <string>

#include "ClassTable.h"
#include "Literal.h"
#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMValue.h"

namespace cim {
namespace mof {

// Returns the value `init` gives the property `decl` (a default value or an
// instance's value): the CIM type `decl` declares, so an integer for a uint16
// property is a uint16 value. NULL gives the NULL value; a string for a
// reference is an object path (see parseObjectPath) naming `decl`'s reference
// class or a subclass; a string for a datetime is its CIM text form.
// Throws: CompileError, on the line of the offending literal, for a literal of
// the wrong kind, an integer or real out of the type's range, a single value
// for an array or an array for a single value, a NULL array element, a
// malformed datetime or object path.
CIMValue convertPropertyValue(const Initializer& init, const CIMPropertyDecl& decl,
                              const ClassTable& classes);

// Returns the value of one literal for a scalar `type` (not REFERENCE), for
// `subject` as messages name it ("key 'Name'"). Throws: as above.
CIMValue convertScalar(const Literal& lit, CIMDataType::Type type, const std::string& subject);

// Returns the value of a qualifier, which has no declared type here: a string
// gives string, an integer sint64 (uint64 above its range), a real real64, a
// boolean boolean, a character char16; an array takes its elements' kind
// (integers mixed with reals give real64).
// Throws: CompileError for an array mixing other kinds or holding NULL.
CIMValue convertQualifierValue(const Initializer& init, const std::string& qualifierName);

}  // namespace mof
}  // namespace cim

#endif
