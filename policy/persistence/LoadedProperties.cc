/*
 * Supplies the property names that loads ask for, one fixed list per policy class or association,
 * and puts back key properties that such a reduced reply may lack. Each list is built on first use
 * and then shared.
 */
#include "persistence/LoadedProperties.h"

#include <vela/policy/SchemaNames.h>

namespace loading {

namespace {

cim::StringArray list(std::initializer_list<const char*> names) {
  cim::StringArray out;
  for (const char* name : names) out.push_back(cim::String(name));
  return out;
}

}  // namespace

const cim::StringArray& ruleProperties() {
  // A function-local static is initialised once, even with concurrent first calls, so callers may
  // keep the returned reference.
  static const cim::StringArray names =
      list({schema::kPolicyRuleName, schema::kDescription, schema::kGroupName,
            schema::kConditionListType, schema::kSequencedActions, schema::kEnabled,
            schema::kExecutionStrategy, schema::kPolicyDecisionStrategy, schema::kIndObject});
  return names;
}

// Covers what ConditionTraits::readValues reads; a property added there has to be added here too.
const cim::StringArray& conditionProperties() {
  static const cim::StringArray names =
      list({schema::kPolicyConditionName, schema::kTargetInstance, schema::kTargetVariable,
            schema::kTargetValue, schema::kConditionType});
  return names;
}

const cim::StringArray& actionProperties() {
  static const cim::StringArray names = list({schema::kPolicyActionName, schema::kDoActionLogging});
  return names;
}

const cim::StringArray& conditionAssociationProperties() {
  static const cim::StringArray names = list({schema::kGroupNumber, schema::kConditionNegated});
  return names;
}

const cim::StringArray& actionAssociationProperties() {
  static const cim::StringArray names = list({schema::kActionOrder});
  return names;
}

void completeWithKeys(cim::CIMInstance& instance) {
  if (!instance.getPath()) return;
  for (const cim::CIMProperty& key : instance.getPath().getKeys()) {
    // A property the instance already has wins over the path's key.
    if (!instance.getProperty(key.getName())) instance.setProperty(key);
  }
}

}  // namespace loading
