#include "vela/cim/CIMDataType.h"

#include "types/Text.h"

namespace cim {

namespace {

// Indexed by type code; the CIM-XML TYPE attribute values, plus names for
// the two embedded-object codes, which CIM-XML marks differently.
const char* const kTypeNames[CIMDataType::MAXDATATYPE] = {
    "null",   "uint8",    "sint8",  "uint16",    "sint16",  "uint32",
    "sint32", "uint64",   "sint64", "string",    "boolean", "real32",
    "real64", "datetime", "char16", "reference", "object",  "instance"};

// True when `name` equals the lower-case `lower` with ASCII letters folded,
// as String::equalsIgnoreCase compares. Decoders look up every property's
// type, so this builds no String.
bool equalsFolded(const std::string& name, const char* lower) {
  std::size_t i = 0;
  for (; i < name.size(); ++i) {
    if (lower[i] == '\0' || text::foldAscii(name[i]) != lower[i]) return false;
  }
  return lower[i] == '\0';
}

}  // namespace

bool CIMDataType::isNumericType() const {
  return isIntegerType() || m_type == REAL32 || m_type == REAL64;
}

bool CIMDataType::isIntegerType() const { return m_type >= UINT8 && m_type <= SINT64; }

String CIMDataType::typeName(Type type) {
  if (type < NULLTYPE || type >= MAXDATATYPE) return String("unknown");
  return String(kTypeNames[type]);
}

CIMDataType::Type CIMDataType::fromName(const String& name) {
  for (int code = NULLTYPE; code < MAXDATATYPE; ++code) {
    if (equalsFolded(name.toStdString(), kTypeNames[code])) return static_cast<Type>(code);
  }
  return NULLTYPE;
}

}  // namespace cim
