// policy-listing: loads one policy rule from a CIMOM or an embedded
// repository and prints the library's listings of its conditions and actions.
//
//   policy-listing URL NAMESPACE RULE
//   policy-listing sqlite:$HOME/.local/share/vela-policy/repository.db root/cimv2 webload
//
// Exit status: 0 printed, 1 the CIM layer failed, 2 usage, 3 no such rule.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <vela/cim/OpenWBEM.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

using namespace OpenWBEM;

namespace {

// Rules are found by their key PolicyRuleName among all rule instances.
CIMObjectPath findRule(CIMClient& client, const String& name) {
  CIMObjectPathEnumeration names = client.enumInstanceNamesE(schema::kRuleClass);
  while (names.hasMoreElements()) {
    CIMObjectPath path = names.nextElement();
    if (path.getKeyValue(schema::kPolicyRuleName).toString() == name) return path;
  }
  return CIMObjectPath(CIMNULL);
}

// Prints one listing entry, whose fields are separated by line ends, on one
// line with " | " between the fields.
void printEntry(const std::string& entry) {
  std::string line;
  for (char c : entry) line += c == '\n' ? std::string(" | ") : std::string(1, c);
  std::cout << "  " << line << '\n';
}

// Prints a listing; the caller of Fetch* owns the vector it returns.
void printListing(const char* title, std::vector<std::string>* names,
                  std::vector<std::string>* entries) {
  std::unique_ptr<std::vector<std::string>> ownedNames(names), ownedEntries(entries);
  std::cout << title << " (" << ownedNames->size() << "):";
  for (const std::string& name : *ownedNames) std::cout << ' ' << name;
  std::cout << '\n';
  for (const std::string& entry : *ownedEntries) printEntry(entry);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: policy-listing URL NAMESPACE RULE\n";
    return 2;
  }
  try {
    CIMClient client(argv[1], argv[2]);
    const CIMObjectPath path = findRule(client, argv[3]);
    if (!path) {
      std::cerr << "policy-listing: no rule " << argv[3] << '\n';
      return 3;
    }
    // The loader does not read the group name back; it is a property.
    const String group = getCIMStringValue(client.getInstance(path), schema::kGroupName);
    PolicyRule rule(group, path, &client);
    std::cout << "rule " << rule.m_name << " (group " << group << "): " << rule.m_description
              << '\n';
    printListing("conditions", rule.FetchConditionName(), rule.FetchCondition());
    printListing("actions", rule.FetchActionName(), rule.FetchAction());
    return 0;
  } catch (const Exception& e) {
    std::cerr << "policy-listing: " << e.what() << '\n';
    return 1;
  }
}
