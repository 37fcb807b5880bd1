#ifndef VELA_CIM_WBEMFLAGS_H
#define VELA_CIM_WBEMFLAGS_H

namespace cim {

// Operation flags. Their 0/1 values are the values of the wire's booleans.
namespace WBEMFlags {
enum ELocalOnlyFlag { E_NOT_LOCAL_ONLY = 0, E_LOCAL_ONLY = 1 };
enum EIncludeQualifiersFlag { E_EXCLUDE_QUALIFIERS = 0, E_INCLUDE_QUALIFIERS = 1 };
enum EIncludeClassOriginFlag { E_EXCLUDE_CLASS_ORIGIN = 0, E_INCLUDE_CLASS_ORIGIN = 1 };
enum EDeepFlag { E_SHALLOW = 0, E_DEEP = 1 };
}  // namespace WBEMFlags

using namespace WBEMFlags;

}  // namespace cim

#endif
