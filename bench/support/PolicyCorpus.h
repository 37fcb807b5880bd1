#ifndef VELA_BENCH_SUPPORT_POLICYCORPUS_H
#define VELA_BENCH_SUPPORT_POLICYCORPUS_H

// Stored rules for the benchmarks, written as libvela-policy writes them (the
// same classes, properties, types and property order), but created directly:
// building a namespace of many rules through CommitRuleObject would reload
// every association of the namespace after each rule.
//
// Strings are realistic: target instances are object paths with quotes,
// values hold '<', '&' and '"', so that the codec escapes some of them.

#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

namespace vela_bench {

// The computer system every corpus instance names.
constexpr const char kSystemName[] = "mgmt-01";
// The group of every corpus rule.
constexpr const char kGroup[] = "web-tier/";

// Creates the one computer system (class Vantrel_UnitaryComputerSystem).
void addComputerSystem(cim::CIMClient& client);

// The rule instance named kGroup + "rule-<index>".
cim::CIMInstance ruleInstance(int index);
// Condition `index` of the rule `ruleName`: about 1 KB as an INSTANCE in
// CIM-XML, 1.8 KB with its INSTANCENAME (six keys).
cim::CIMInstance conditionInstance(const cim::String& ruleName, int index);
cim::CIMInstance actionInstance(const cim::String& ruleName, int index);
cim::CIMInstance conditionAssociation(const cim::CIMObjectPath& rule,
                                      const cim::CIMObjectPath& condition, int index);
cim::CIMInstance actionAssociation(const cim::CIMObjectPath& rule, const cim::CIMObjectPath& action,
                                   int index);

// Creates rule `index` with `conditions` conditions and `actions` actions and
// their associations; returns the rule's path.
// Throws: what the client throws.
cim::CIMObjectPath addRule(cim::CIMClient& client, int index, int conditions, int actions);
// addRule for the indexes [0, count).
std::vector<cim::CIMObjectPath> addRules(cim::CIMClient& client, int count, int conditions,
                                         int actions);

}  // namespace vela_bench

#endif
