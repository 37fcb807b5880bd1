/*
 * Supplies a complete rule set document, a way to derive changed copies of it, and two fixture
 * helpers. One helper puts a text into the scratch directory and returns its path for a command
 * line; the other reads the repository through a CIM client, so results can be checked without
 * going through policyctl.
 */
#include "RuleSetFixture.h"

#include <vela/cim/CIMClient.h>

namespace policyctl_test {

// Inside the raw literal \r, \n and \t stay two characters each and are decoded by the JSON
// parser. Rules and their members stand in byte order of names.
const char kCanonicalRuleSet[] = R"({
  "formatVersion": 1,
  "rules": [
    {
      "name": "dbload",
      "group": "db",
      "description": "Database load",
      "enabled": 1,
      "conditionListType": 2,
      "sequencedActions": 1,
      "executionStrategy": 3,
      "decisionStrategy": 65535,
      "conditions": [
        {
          "name": "io",
          "instance": "db01",
          "variable": "IoWait",
          "operator": ">=",
          "value": "20",
          "group": 0
        }
      ],
      "actions": []
    },
    {
      "name": "webload",
      "group": "web",
      "description": "Web server \"under\" load\r\nsecond line\ttab, café",
      "enabled": 1,
      "conditionListType": 1,
      "sequencedActions": 0,
      "executionStrategy": 0,
      "decisionStrategy": 0,
      "conditions": [
        {
          "name": "cpu",
          "instance": "web01",
          "variable": "CpuLoad",
          "operator": ">",
          "value": "90",
          "group": 1
        },
        {
          "name": "mem",
          "instance": "web01",
          "variable": "MemFree",
          "operator": "<=",
          "value": "512",
          "group": 2
        }
      ],
      "actions": [
        {
          "name": "alert",
          "log": true,
          "order": 1
        },
        {
          "name": "page",
          "log": false,
          "order": 2
        }
      ]
    },
    {
      "name": "webpeak",
      "group": "web",
      "description": "",
      "enabled": 0,
      "conditionListType": 0,
      "sequencedActions": 0,
      "executionStrategy": 0,
      "decisionStrategy": 0,
      "conditions": [],
      "actions": []
    }
  ]
}
)";

std::string editedRuleSet(const DocumentEdit& edit) {
  // ordered_json keeps the keys in document order, where plain json would sort them. With an
  // indent of 2 and the final line end, an edit that changes nothing gives back kCanonicalRuleSet
  // byte for byte.
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(kCanonicalRuleSet);
  edit(document);
  return document.dump(2) + "\n";
}

std::string RuleSetTest::file(const std::string& name, const std::string& text) const {
  const std::string path = scratch.path() + "/" + name;
  writeFile(path, text);
  return path;
}

Snapshot RuleSetTest::stored() const {
  // The namespace is fixed, so rules stored elsewhere do not appear in the snapshot.
  cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
  return snapshotOf(client);
}

}  // namespace policyctl_test
