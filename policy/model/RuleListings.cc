// Text listings of a rule's members for display. Each returns a new vector
// (owned by the caller) with one entry per map entry in key order; member
// flags are not consulted, so members marked deleted are listed too.
// Text from a String is its C view (up to the first NUL byte); numbers are
// the decimal text String builds from them.

#include <vela/policy/ConditionOperator.h>
#include <vela/policy/PolicyRule.h>

#include <memory>

namespace {

std::string text(const cim::String& s) { return std::string(s.c_str()); }

std::string number(unsigned short value) { return text(cim::String(value)); }

// Six lines: name, target instance, target variable, operator, target
// value, group number.
std::string conditionEntry(const PolicyCondition& c) {
  std::string entry = text(c.m_name);
  entry += '\n';
  entry += text(c.m_targetInstance);
  entry += '\n';
  entry += text(c.m_targetVariable);
  entry += '\n';
  entry += conditionOperatorText(c.m_conditionType, c.m_negated);
  entry += '\n';
  entry += text(c.m_targetValue);
  entry += '\n';
  entry += number(c.m_groupNumber);
  return entry;
}

// Three lines: name, "DoLog" or "NoLog", order.
std::string actionEntry(const PolicyAction& a) {
  std::string entry = text(a.m_name);
  entry += '\n';
  entry += a.m_doLog ? "DoLog" : "NoLog";
  entry += '\n';
  entry += number(a.m_actionOrder);
  return entry;
}

template <class Map, class Render>
std::vector<std::string>* list(const Map& members, Render render) {
  std::unique_ptr<std::vector<std::string>> entries(new std::vector<std::string>());
  entries->reserve(members.size());
  for (const auto& entry : members) entries->push_back(render(entry));
  return entries.release();
}

}  // namespace

std::vector<std::string>* PolicyRule::FetchConditionName() const {
  return list(m_conditions, [](const ConditionMap::value_type& e) { return text(e.first); });
}

std::vector<std::string>* PolicyRule::FetchActionName() const {
  return list(m_actions, [](const ActionMap::value_type& e) { return text(e.first); });
}

std::vector<std::string>* PolicyRule::FetchCondition() const {
  return list(m_conditions,
              [](const ConditionMap::value_type& e) { return conditionEntry(*e.second); });
}

std::vector<std::string>* PolicyRule::FetchAction() const {
  return list(m_actions, [](const ActionMap::value_type& e) { return actionEntry(*e.second); });
}
