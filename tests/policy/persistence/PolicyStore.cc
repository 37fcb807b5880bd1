/*
 * Sets up the repository a persistence test works on, and turns its contents, its traffic and a
 * rule's memory into text that tests compare with plain equality. One repository is reached
 * through two handles: a recorded one behind client() and a plain one behind direct(). Contents
 * are read through the plain one, so inspecting the store adds nothing to the traffic a test
 * checks.
 */
#include "PolicyStore.h"

#include <map>
#include <sstream>

namespace persistence_test {

namespace {

// Each flag keeps a fixed position, with a dash when unset: a stored member with a changed value
// reads -M--S, so a failed comparison shows which flag differs.
std::string flags(bool isNew, bool modified, bool deleted, bool relation, bool stored) {
  std::string s;
  s += isNew ? 'N' : '-';
  s += modified ? 'M' : '-';
  s += deleted ? 'D' : '-';
  s += relation ? 'R' : '-';
  s += stored ? 'S' : '-';
  return s;
}

// Null and empty are different states (a member built by an association handler has an empty
// m_relationPath), so each gets its own word instead of the same blank.
std::string pathText(const cim::CIMObjectPath& path) {
  if (!path) return "null";
  if (path.isEmpty()) return "empty";
  return path.toString().toStdString();
}

}  // namespace

// gtest puts this into the test's name, so it must differ per backend and use letters, digits or
// underscores.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Embedded ? "Embedded" : "Http";
}

// Members are initialised in the order they are declared, so the repository exists before a handle
// is taken from it. The recorder is shared with m_client, which is why faults set through
// recorder() strike that client's calls.
PolicyStore::PolicyStore(Backend backend)
    : m_repository(backend == Backend::Embedded ? vela_test::PolicyRepository::Reach::kInProcess
                                                : vela_test::PolicyRepository::Reach::kServed),
      m_recorder(std::make_shared<vela_test::RecordingHandle>(m_repository.newHandle())),
      m_client(new cim::CIMClient(m_recorder, kNameSpace)),
      m_direct(new cim::CIMClient(m_repository.newHandle(), kNameSpace)) {
  // Goes through the unrecorded client, so the traffic of a new store starts out empty.
  vela_test::addComputerSystem(*m_direct, kHost);
}

std::vector<std::string> PolicyStore::contents() { return policyContents(*m_direct); }

std::vector<std::string> policyContents(cim::CIMClient& client) {
  return vela_test::snapshot(client, vela_test::policyClassNames());
}

std::string shortClass(const cim::String& className) {
  static const std::map<std::string, std::string> names = {
      {"vantrel_unitarycomputersystem", "System"},
      {"vantrel_praxetpolicyrule", "Rule"},
      {"vantrel_praxetpolicycondition", "Condition"},
      {"vantrel_praxetpolicyaction", "Action"},
      {"vantrel_praxetpolicyconditioninpolicyrule", "ConditionAssoc"},
      {"vantrel_praxetpolicyactioninpolicyrule", "ActionAssoc"}};
  // The keys are lower case, so a class matches however a call spelled it. A class not listed
  // comes back unchanged.
  auto it = names.find(className.toLowerCase().toStdString());
  return it == names.end() ? className.toStdString() : it->second;
}

std::vector<std::string> PolicyStore::traffic() const {
  static const std::map<std::string, std::string> ops = {
      {"createInstance", "create"}, {"getInstance", "get"},         {"modifyInstance", "modify"},
      {"deleteInstance", "delete"}, {"enumInstanceNames", "names"}, {"enumInstances", "enum"}};
  std::vector<std::string> lines;
  for (const vela_test::RecordedCall& call : m_recorder->calls()) {
    cim::String cls = call.className;
    // These two operations name their target by path, so the class is taken from there. With a
    // null path the recorded class name stands.
    if ((call.operation == "getInstance" || call.operation == "deleteInstance") && call.path) {
      cls = call.path.getClassName();
    }
    // at() throws for an operation missing from the table, so an unexpected kind of call fails the
    // test instead of dropping out of the summary.
    lines.push_back(ops.at(call.operation) + " " + shortClass(cls));
  }
  return lines;
}

std::vector<std::string> propertyNames(const cim::CIMInstance& instance) {
  std::vector<std::string> names;
  for (const cim::CIMProperty& p : instance.getProperties()) {
    names.push_back(p.getName().toString().toStdString());
  }
  return names;
}

std::string ruleState(const PolicyRule& rule) {
  std::ostringstream out;
  // The rule has four flags of its own, C for m_needsCreate and D for m_needsDelete among them: a
  // loaded rule without edits reads ---S.
  out << "rule path=" << pathText(rule.m_rulePath) << " group=" << rule.m_groupName
      << " name=" << rule.m_name << " description=" << rule.m_description
      << " settings=" << rule.m_conditionListType << "," << rule.m_enabled << ","
      << rule.m_executionStrategy << "," << rule.m_policyDecisionStrategy << ","
      << rule.m_sequencedActions << " ind=" << rule.m_indObject
      << " flags=" << (rule.m_needsCreate ? 'C' : '-') << (rule.m_isModified ? 'M' : '-')
      << (rule.m_needsDelete ? 'D' : '-') << (rule.m_isStored ? 'S' : '-') << "\n";
  // The map key is printed beside m_name, so an entry filed under a key other than its member's
  // name shows up.
  for (const auto& entry : rule.m_conditions) {
    const PolicyCondition& c = *entry.second;
    out << "condition key=" << entry.first << " name=" << c.m_name
        << " instance=" << c.m_targetInstance << " variable=" << c.m_targetVariable
        << " type=" << c.m_conditionType << " value=" << c.m_targetValue
        << " group=" << c.m_groupNumber << " negated=" << c.m_negated.toString() << " flags="
        << flags(c.m_isNew, c.m_isModified, c.m_isDeleted, c.m_relationModified, c.m_isStored)
        << " path=" << pathText(c.m_conditionPath) << " relation=" << pathText(c.m_relationPath)
        << "\n";
  }
  for (const auto& entry : rule.m_actions) {
    const PolicyAction& a = *entry.second;
    out << "action key=" << entry.first << " name=" << a.m_name << " log=" << a.m_doLog.toString()
        << " order=" << a.m_actionOrder << " flags="
        << flags(a.m_isNew, a.m_isModified, a.m_isDeleted, a.m_relationModified, a.m_isStored)
        << " path=" << pathText(a.m_actionPath) << " relation=" << pathText(a.m_relationPath)
        << "\n";
  }
  return out.str();
}

}  // namespace persistence_test
