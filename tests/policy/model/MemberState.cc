/*
 * Copies conditions, actions and rules into plain values that tests can compare with == and that
 * GoogleTest can print. Control runs from a live object through stateOf to a snapshot, which then
 * goes either through tie for comparison or through PrintTo for text; membersOf joins both steps
 * over the two maps of a rule. The markLoaded overloads work the other way and write flags into
 * the live object, so call them before taking the snapshot that serves as a baseline.
 */
#include "MemberState.h"

#include <sstream>
#include <tuple>

namespace {

std::string text(const cim::String& s) { return s.toStdString(); }

// std::tie gives a tuple of references, so comparing copies no strings, but the snapshot must
// outlive the tuple. A field left out of this list is ignored by ==, so a new struct field needs
// an entry here too.
auto tie(const ConditionState& s) {
  return std::tie(s.name, s.targetInstance, s.targetVariable, s.targetValue, s.conditionType,
                  s.groupNumber, s.negated, s.conditionPathNull, s.relationPathNull, s.isNew,
                  s.isModified, s.isDeleted, s.relationModified, s.isStored);
}

auto tie(const ActionState& s) {
  return std::tie(s.name, s.actionOrder, s.doLog, s.isNew, s.isModified, s.isDeleted,
                  s.relationModified, s.isStored);
}

auto tie(const RuleState& s) {
  return std::tie(s.groupName, s.name, s.description, s.indObject, s.conditionListType, s.enabled,
                  s.executionStrategy, s.policyDecisionStrategy, s.sequencedActions, s.needsCreate,
                  s.isModified, s.needsDelete, s.isStored, s.recreated);
}

}  // namespace

// The values fill ConditionState by position. Swapping two neighbouring flags would still compile
// and silently compare the wrong things, so keep the order of the struct. The two paths are
// reduced to null or not null.
ConditionState stateOf(const PolicyCondition& c) {
  return {text(c.m_name),           text(c.m_targetInstance),
          text(c.m_targetVariable), text(c.m_targetValue),
          c.m_conditionType,        c.m_groupNumber,
          bool(c.m_negated),        !c.m_conditionPath,
          !c.m_relationPath,        c.m_isNew,
          c.m_isModified,           c.m_isDeleted,
          c.m_relationModified,     c.m_isStored};
}

ActionState stateOf(const PolicyAction& a) {
  return {text(a.m_name), a.m_actionOrder, bool(a.m_doLog),      a.m_isNew,
          a.m_isModified, a.m_isDeleted,   a.m_relationModified, a.m_isStored};
}

RuleState stateOf(const PolicyRule& r) {
  return {text(r.m_groupName),   text(r.m_name),  text(r.m_description), text(r.m_indObject),
          r.m_conditionListType, r.m_enabled,     r.m_executionStrategy, r.m_policyDecisionStrategy,
          r.m_sequencedActions,  r.m_needsCreate, r.m_isModified,        r.m_needsDelete,
          r.m_isStored,          r.m_recreated};
}

bool operator==(const ConditionState& a, const ConditionState& b) { return tie(a) == tie(b); }
bool operator==(const ActionState& a, const ActionState& b) { return tie(a) == tie(b); }
bool operator==(const RuleState& a, const RuleState& b) { return tie(a) == tie(b); }

// GoogleTest finds this overload through the namespace of the struct. membersOf compares by this
// text as well, so a field missing here would go unnoticed there.
void PrintTo(const ConditionState& s, std::ostream* out) {
  *out << "{name=\"" << s.name << "\" instance=\"" << s.targetInstance << "\" variable=\""
       << s.targetVariable << "\" value=\"" << s.targetValue << "\" type=" << s.conditionType
       << " group=" << s.groupNumber << " negated=" << s.negated
       << " conditionPathNull=" << s.conditionPathNull << " relationPathNull=" << s.relationPathNull
       << " new=" << s.isNew << " modified=" << s.isModified << " deleted=" << s.isDeleted
       << " relationModified=" << s.relationModified << " stored=" << s.isStored << "}";
}

void PrintTo(const ActionState& s, std::ostream* out) {
  *out << "{name=\"" << s.name << "\" order=" << s.actionOrder << " log=" << s.doLog
       << " new=" << s.isNew << " modified=" << s.isModified << " deleted=" << s.isDeleted
       << " relationModified=" << s.relationModified << " stored=" << s.isStored << "}";
}

void PrintTo(const RuleState& s, std::ostream* out) {
  *out << "{group=\"" << s.groupName << "\" name=\"" << s.name << "\" description=\""
       << s.description << "\" indObject=\"" << s.indObject
       << "\" conditionListType=" << s.conditionListType << " enabled=" << s.enabled
       << " executionStrategy=" << s.executionStrategy
       << " policyDecisionStrategy=" << s.policyDecisionStrategy
       << " sequencedActions=" << s.sequencedActions << " needsCreate=" << s.needsCreate
       << " modified=" << s.isModified << " needsDelete=" << s.needsDelete
       << " stored=" << s.isStored << " recreated=" << s.recreated << "}";
}

// The map key is written beside the state because the two names can differ: a condition renamed
// after insertion prints as condition before {name="after" and so on.
std::string membersOf(const PolicyRule& rule) {
  std::ostringstream out;
  for (const auto& entry : rule.m_conditions) {
    out << "condition " << text(entry.first) << " ";
    PrintTo(stateOf(*entry.second), &out);
    out << "\n";
  }
  for (const auto& entry : rule.m_actions) {
    out << "action " << text(entry.first) << " ";
    PrintTo(stateOf(*entry.second), &out);
    out << "\n";
  }
  return out.str();
}

void markLoaded(PolicyCondition& c) {
  c.m_isNew = c.m_isModified = c.m_isDeleted = c.m_relationModified = false;
  c.m_isStored = true;
}

void markLoaded(PolicyAction& a) {
  a.m_isNew = a.m_isModified = a.m_isDeleted = a.m_relationModified = false;
  a.m_isStored = true;
}

// Reaches the rule's own flags and none of its members, which have to be marked one by one.
void markLoaded(PolicyRule& r) {
  r.m_needsCreate = r.m_isModified = r.m_needsDelete = r.m_recreated = false;
  r.m_isStored = true;
}
