/*
 * Brings a live store and a dry run's JSON to one text form, so that they can be compared as maps.
 * snapshotOf reads instances through the client, and played applies the printed writes to such a
 * snapshot. Both name an instance by its class and sorted keys, through pathText on one side and
 * jsonPathText on the other, so the two pairs of text functions have to change together.
 */
#include "StoreSnapshot.h"

#include <gtest/gtest.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace policyctl_test {
namespace {

// snapshotOf reads just these classes, while played does not filter by them: a created instance of
// another class would show up as a difference.
const char* const kClasses[] = {"Vantrel_UnitaryComputerSystem",
                                "Vantrel_PraxetPolicyRule",
                                "Vantrel_PraxetPolicyCondition",
                                "Vantrel_PraxetPolicyAction",
                                "Vantrel_PraxetPolicyConditionInPolicyRule",
                                "Vantrel_PraxetPolicyActionInPolicyRule"};

// Declared ahead because the two functions call each other: a key can itself be a reference, whose
// text holds another path.
std::string pathText(const cim::CIMObjectPath& path);

std::string valueText(const cim::CIMValue& value) {
  if (!value) return "NULL";
  if (!value.isArray() && value.getType() == cim::CIMDataType::REFERENCE) {
    return "<" + pathText(value.toCIMObjectPath()) + ">";
  }
  return value.toString().toStdString();
}

// Class and keys in name order: the identity of an instance whatever the
// order its keys come in.
std::string pathText(const cim::CIMObjectPath& path) {
  std::vector<std::string> keys;
  for (const cim::CIMProperty& key : path.getKeys()) {
    keys.push_back(key.getName().toString().toStdString() + "=" + valueText(key.getValue()));
  }
  // Keys B=2 and A=1 of class C give "C A=1 B=2", whichever came first.
  std::sort(keys.begin(), keys.end());
  std::string text = path.getClassName().toStdString();
  for (const std::string& key : keys) text += " " + key;
  return text;
}

// The same texts for the values of the dry run's JSON.
std::string jsonPathText(const nlohmann::json& reference);

std::string jsonValueText(const nlohmann::json& value) {
  if (value.is_null()) return "NULL";
  // Taken as it is, since dump() would add quotes and escapes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_object()) return "<" + jsonPathText(value) + ">";
  return value.dump();
}

std::string jsonPathText(const nlohmann::json& reference) {
  std::vector<std::string> keys;
  for (const auto& key : reference["keys"].items()) {
    keys.push_back(key.key() + "=" + jsonValueText(key.value()));
  }
  std::sort(keys.begin(), keys.end());
  std::string text = reference["class"].get<std::string>();
  for (const std::string& key : keys) text += " " + key;
  return text;
}

}  // namespace

Snapshot snapshotOf(cim::CIMClient& client) {
  Snapshot snapshot;
  for (const char* className : kClasses) {
    cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(className);
    while (names.hasMoreElements()) {
      const cim::CIMObjectPath path = names.nextElement();
      const cim::CIMInstance instance = client.getInstance(path);
      // Indexing creates the entry at once, so an instance with no properties besides its keys
      // still counts as present.
      std::map<std::string, std::string>& properties = snapshot[pathText(path)];
      for (const cim::CIMProperty& p : instance.getProperties()) {
        // Keys are already part of the map's key, so they are not repeated among the properties.
        if (path.getKeyValue(p.getName())) continue;
        properties[p.getName().toString().toStdString()] = valueText(p.getValue());
      }
    }
  }
  return snapshot;
}

// `before` is taken by value, so the caller's snapshot stays as it was. The checks are EXPECTs: a
// write that does not fit fails the test, yet the remaining writes are still played.
Snapshot played(Snapshot before, const std::string& dryRunJson) {
  const nlohmann::json document = nlohmann::json::parse(dryRunJson);
  EXPECT_EQ(document["dryRun"], true);
  for (const nlohmann::json& write : document["writes"]) {
    // A write carries "class" and "keys" at its own top level, so it can be read just like a
    // reference.
    const std::string path = jsonPathText(write);
    const std::string operation = write["operation"].get<std::string>();
    std::map<std::string, std::string> properties;
    for (const auto& p : write["properties"].items())
      properties[p.key()] = jsonValueText(p.value());
    const bool stored = before.count(path) > 0;
    if (operation == "CreateInstance") {
      EXPECT_FALSE(stored) << "create of a stored instance " << path;
      before[path] = properties;
    } else if (operation == "ModifyInstance") {
      EXPECT_TRUE(stored) << "modify of an absent instance " << path;
      // Replaces the whole property map instead of merging: a property the write leaves out is
      // gone from the result.
      before[path] = properties;
    } else {
      // Every other operation name lands here; one that is not DeleteInstance fails the test.
      EXPECT_EQ(operation, "DeleteInstance");
      EXPECT_TRUE(stored) << "delete of an absent instance " << path;
      before.erase(path);
    }
  }
  return before;
}

std::vector<std::string> writeOperations(const std::string& dryRunJson) {
  std::vector<std::string> operations;
  const nlohmann::json document = nlohmann::json::parse(dryRunJson);
  for (const nlohmann::json& write : document["writes"]) {
    operations.push_back(write["operation"].get<std::string>());
  }
  return operations;
}

}  // namespace policyctl_test
