#include <string>

#include "xml/CIMXMLCodec.h"

namespace cim {
namespace xml {

namespace {

// Indexed by Operation.
const char* const kOperationNames[] = {"CreateInstance",         "GetInstance",
                                       "ModifyInstance",         "DeleteInstance",
                                       "EnumerateInstanceNames", "EnumerateInstances"};

}  // namespace

const char* operationName(Operation op) { return kOperationNames[static_cast<int>(op)]; }

// Method names compare ignoring case, as CIM names do.
Operation operationFromName(const std::string& name) {
  for (int i = 0; i < 6; ++i) {
    if (String(name).equalsIgnoreCase(kOperationNames[i])) return static_cast<Operation>(i);
  }
  throw CIMXMLParseException("CIM-XML: \"" + name.substr(0, 64) +
                             "\" is not one of the instance operations");
}

}  // namespace xml
}  // namespace cim
