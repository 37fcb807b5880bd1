#ifndef VELA_CIM_EMBEDDED_STOREDENCODING_H
#define VELA_CIM_EMBEDDED_STOREDENCODING_H

// The binary form in which the sqlite: repository stores instances, paths and
// class declarations. Each encoding starts with a format version byte
// (kStoredEncodingVersion) and keeps everything: every CIM type of value,
// scalars and arrays, NULL values with their declared type, untyped numeric
// key values, references with nested keys, embedded instances with their
// paths, property order and strings of any bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"

namespace cim {
namespace embedded {

// Stored in every blob: a new layout takes a new number, and decoders keep
// reading the old ones.
constexpr std::uint8_t kStoredEncodingVersion = 1;

// Throw (encoders): CIMException CIM_ERR_NOT_SUPPORTED for an embedded class
// value.
std::string encodeInstance(const CIMInstance& instance);
std::string encodePath(const CIMObjectPath& path);
std::string encodeClass(const CIMClass& cls);

// Throw (decoders): RepositoryException for bytes that are not an encoding of
// that kind of object or have an unknown version byte.
CIMInstance decodeInstance(std::string_view bytes);
CIMObjectPath decodePath(std::string_view bytes);
CIMClass decodeClass(std::string_view bytes);

}  // namespace embedded
}  // namespace cim

#endif
