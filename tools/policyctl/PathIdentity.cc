/*
 * Builds a canonical text for an object path, so that comparing paths comes down to comparing
 * strings. Names are lowercased, the keys sorted, and an empty namespace filled in from the
 * client. A key that is itself a reference goes back through pathIdentity with the same client
 * namespace, so nested paths follow the same rules.
 */
#include "PathIdentity.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <vela/cim/CIMValue.h>

namespace policyctl {
namespace {

// Every part is length-prefixed, so no text of a name or value can be read
// as a separator.
void appendPart(std::string& out, char tag, const std::string& text) {
  // Tag "K" with the text "name" gives "K4:name".
  out += tag;
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

bool isInteger(cim::CIMDataType::Type type) {
  // Relies on the order of the enumerators: any type placed between UINT8 and SINT64 counts as an
  // integer.
  return type >= cim::CIMDataType::UINT8 && type <= cim::CIMDataType::SINT64;
}

std::string valueIdentity(const cim::CIMValue& value, const cim::String& clientNameSpace) {
  std::string out;
  if (!value) {
    out = "n";
  } else if (value.isArray()) {
    appendPart(out, 'a', std::to_string(value.getType()) + ":" + value.toString().toStdString());
  } else if (value.getType() == cim::CIMDataType::REFERENCE) {
    appendPart(out, 'r', pathIdentity(value.toCIMObjectPath(), clientNameSpace));
  } else if (isInteger(value.getType()) || value.isUntypedNumeric()) {
    // The type is left out here, so a uint8 5 and a uint32 5 both give "i1:5", while the string
    // "5" takes the "v" branch and stays distinct.
    appendPart(out, 'i', value.toString().toStdString());
  } else {
    appendPart(out, 'v', std::to_string(value.getType()) + ":" + value.toString().toStdString());
  }
  return out;
}

}  // namespace

std::string pathIdentity(const cim::CIMObjectPath& path, const cim::String& clientNameSpace) {
  if (!path) return "null";
  const cim::String& nameSpace =
      path.getNameSpace().empty() ? clientNameSpace : path.getNameSpace();
  std::vector<std::pair<std::string, std::string>> keys;
  for (const cim::CIMProperty& key : path.getKeys()) {
    keys.emplace_back(key.getName().toString().toLowerCase().toStdString(),
                      valueIdentity(key.getValue(), clientNameSpace));
  }
  // Without sorting, the same keys listed in another order would give another identity.
  std::sort(keys.begin(), keys.end());
  std::string out;
  appendPart(out, 'N', nameSpace.toLowerCase().toStdString());
  appendPart(out, 'C', path.getClassName().toLowerCase().toStdString());
  for (const auto& key : keys) {
    appendPart(out, 'K', key.first);
    out += key.second;
  }
  return out;
}

bool samePath(const cim::CIMObjectPath& a, const cim::CIMObjectPath& b,
              const cim::String& clientNameSpace) {
  return pathIdentity(a, clientNameSpace) == pathIdentity(b, clientNameSpace);
}

}  // namespace policyctl
