#ifndef VELA_CIM_MOF_PATH_PARSER_H
#define VELA_CIM_MOF_PATH_PARSER_H

#include <string>

#include "ClassTable.h"
#include "vela/cim/CIMObjectPath.h"

namespace cim {
namespace mof {

// Returns the instance path that `text` spells in WBEM URI form:
//   [//host/][/][namespace:]Class.key=value[,key=value...]
// e.g. root/cimv2:Vantrel_X.Name="a" or Vantrel_X.Name="a". String, datetime
// and char16 key values are double-quoted with \" and \\ escaped; integers,
// reals and booleans may be quoted or not (CIMObjectPath::toString quotes
// every value); a reference key value is a quoted path itself. Each key value
// takes the type the class declares for it. The namespace stays empty when
// the text names none.
//
// The class must be declared, be `expectedClass` or a subclass of it (unless
// `expectedClass` is empty), and the keys must be exactly its key properties.
// Throws: CompileError on `line` naming what was expected where, also when
// references nest deeper than kMaxPathNesting.
CIMObjectPath parseObjectPath(const std::string& text, const CIMName& expectedClass,
                              const ClassTable& classes, unsigned line, int depth = 0);

}  // namespace mof
}  // namespace cim

#endif
