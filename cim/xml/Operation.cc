/*
 * Translates between Operation values and CIM method names through one table, whose order must
 * match the enumerators because both directions use the index as the value.
 */
#include <string>

#include "xml/CIMXMLCodec.h"

namespace cim {
namespace xml {

namespace {

// Indexed by Operation.
const char* const kOperationNames[] = {"CreateInstance",
                                       "GetInstance",
                                       "ModifyInstance",
                                       "DeleteInstance",
                                       "EnumerateInstanceNames",
                                       "EnumerateInstances",
                                       "References",
                                       "ReferenceNames",
                                       "Associators",
                                       "AssociatorNames"};
// Taken from the table, so the search in operationFromName follows when a name is added.
constexpr int kOperationCount = sizeof(kOperationNames) / sizeof(kOperationNames[0]);

}  // namespace

const char* operationName(Operation op) { return kOperationNames[static_cast<int>(op)]; }

// Method names compare ignoring case, as CIM names do.
Operation operationFromName(const std::string& name) {
  for (int i = 0; i < kOperationCount; ++i) {
    if (String(name).equalsIgnoreCase(kOperationNames[i])) return static_cast<Operation>(i);
  }
  // The name comes from the message and may be of any length; only its first 64 bytes go into the
  // error text.
  throw CIMXMLParseException("CIM-XML: \"" + name.substr(0, 64) +
                             "\" is not one of the instance or association operations");
}

}  // namespace xml
}  // namespace cim
