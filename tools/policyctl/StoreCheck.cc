#include "StoreCheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/Exception.h>
#include <vela/policy/SchemaNames.h>

#include "Failure.h"
#include "PathIdentity.h"

namespace policyctl {
namespace {

using namespace schema;

const char* memberNameKey(MemberKind kind) {
  return kind == MemberKind::kCondition ? kPolicyConditionName : kPolicyActionName;
}

// The text of key `name` of `path`; empty when the path is null or has no
// such key.
std::string keyText(const cim::CIMObjectPath& path, const char* name) {
  if (!path) return std::string();
  const cim::CIMValue value = path.getKeyValue(name);
  return value ? value.toString().toStdString() : std::string();
}

// The reference key `name` of an association path; the null path when it is
// absent or not a reference.
cim::CIMObjectPath referenceKey(const cim::CIMObjectPath& path, const char* name) {
  const cim::CIMValue value = path.getKeyValue(name);
  if (!value || value.isArray() || value.getType() != cim::CIMDataType::REFERENCE) {
    return cim::CIMObjectPath(cim::CIMNULL);
  }
  return value.toCIMObjectPath();
}

std::vector<cim::CIMObjectPath> namesOf(cim::CIMClient& client, const char* className) {
  std::vector<cim::CIMObjectPath> paths;
  try {
    cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(className);
    while (names.hasMoreElements()) paths.push_back(names.nextElement());
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS &&
        e.getErrNo() != cim::CIM_ERR_INVALID_NAMESPACE) {
      throw;
    }
    throw Failure(ExitStatus::kServer,
                  "namespace " + client.getNameSpace().toStdString() +
                      " does not hold the policy schema: the server answered " +
                      cim::CIMException::getCodeName(e.getErrNo()) + " for class " + className);
  }
  return paths;
}

// The paths of one class, looked up by identity.
class PathIndex {
 public:
  PathIndex(std::vector<cim::CIMObjectPath> paths, const cim::String& nameSpace)
      : m_paths(std::move(paths)), m_nameSpace(nameSpace) {
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
      m_index.emplace(pathIdentity(m_paths[i], m_nameSpace), i);
    }
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The position of the path naming the same instance as `path`, or kNone.
  std::size_t find(const cim::CIMObjectPath& path) const {
    if (!path) return kNone;
    const auto found = m_index.find(pathIdentity(path, m_nameSpace));
    return found == m_index.end() ? kNone : found->second;
  }
  const std::vector<cim::CIMObjectPath>& paths() const { return m_paths; }

 private:
  std::vector<cim::CIMObjectPath> m_paths;
  cim::String m_nameSpace;
  std::map<std::string, std::size_t> m_index;
};

// The rules, also by the identity a member's keys give them: the rule's
// creation class (ignoring case) and its name.
class Rules {
 public:
  Rules(std::vector<cim::CIMObjectPath> paths, const cim::String& nameSpace)
      : m_index(std::move(paths), nameSpace), m_memberNames(m_index.paths().size()) {
    for (std::size_t i = 0; i < m_index.paths().size(); ++i) {
      const cim::CIMObjectPath& rule = m_index.paths()[i];
      m_byName[nameKey(keyText(rule, kCreationClassName), keyText(rule, kPolicyRuleName))]
          .push_back(i);
    }
  }

  const PathIndex& index() const { return m_index; }
  const cim::CIMObjectPath& path(std::size_t rule) const { return m_index.paths()[rule]; }

  // The rule a member's keys name, or kNone. Among rules of that name, the
  // one on the member's own system is preferred, then the first enumerated.
  std::size_t ruleOf(const cim::CIMObjectPath& member) const {
    const auto found = m_byName.find(
        nameKey(keyText(member, kPolicyRuleCreationClassName), keyText(member, kPolicyRuleName)));
    if (found == m_byName.end()) return PathIndex::kNone;
    for (std::size_t rule : found->second) {
      if (keyText(path(rule), kSystemName) == keyText(member, kSystemName) &&
          cim::String(keyText(path(rule), kSystemCreationClassName))
              .equalsIgnoreCase(cim::String(keyText(member, kSystemCreationClassName)))) {
        return rule;
      }
    }
    return found->second.front();
  }

  // The member names each rule loads, per member kind; a name taken by an
  // adopted orphan is added.
  std::set<std::string>& memberNames(std::size_t rule, MemberKind kind) {
    return m_memberNames[rule][kind == MemberKind::kCondition ? 0 : 1];
  }

 private:
  static std::string nameKey(const std::string& creationClass, const std::string& name) {
    return cim::String(creationClass).toLowerCase().toStdString() + '\0' + name;
  }

  PathIndex m_index;
  std::map<std::string, std::vector<std::size_t>> m_byName;
  std::vector<std::array<std::set<std::string>, 2>> m_memberNames;
};

// Checks the members and associations of one kind against the rules.
void checkKind(cim::CIMClient& client, MemberKind kind, Rules& rules,
               std::vector<Finding>& findings) {
  const cim::String nameSpace = client.getNameSpace();
  const PathIndex members(namesOf(client, memberClass(kind)), nameSpace);
  const std::vector<cim::CIMObjectPath> associations = namesOf(client, associationClass(kind));
  const char* nameKey = memberNameKey(kind);

  auto finding = [kind](FindingKind what, RepairAction action, const cim::CIMObjectPath& path) {
    Finding f;
    f.kind = what;
    f.memberKind = kind;
    f.action = action;
    f.path = path;
    return f;
  };

  // Dangling associations; the others are live, and tell how many live
  // associations lead to each member.
  std::vector<std::size_t> liveCount(members.paths().size(), 0);
  struct Live {
    std::size_t association;
    std::size_t rule;
    std::size_t member;
  };
  std::vector<Live> live;
  for (std::size_t a = 0; a < associations.size(); ++a) {
    const cim::CIMObjectPath group = referenceKey(associations[a], kGroupComponent);
    const cim::CIMObjectPath part = referenceKey(associations[a], kPartComponent);
    const std::size_t rule = rules.index().find(group);
    const std::size_t member = members.find(part);
    if (rule == PathIndex::kNone || member == PathIndex::kNone) {
      Finding f =
          finding(FindingKind::kDanglingAssociation, RepairAction::kRemove, associations[a]);
      f.rule = keyText(group, kPolicyRuleName);
      f.member = keyText(part, nameKey);
      f.ruleMissing = rule == PathIndex::kNone;
      f.memberMissing = member == PathIndex::kNone;
      findings.push_back(std::move(f));
      continue;
    }
    ++liveCount[member];
    live.push_back(Live{a, rule, member});
  }

  // Duplicates, in enumeration order as the loader meets them. A dropped
  // member goes with the last live association that leads to it.
  std::vector<std::size_t> remaining = liveCount;
  for (const Live& l : live) {
    const cim::CIMObjectPath& member = members.paths()[l.member];
    const std::string name = keyText(member, nameKey);
    if (rules.memberNames(l.rule, kind).insert(name).second) continue;
    const bool last = --remaining[l.member] == 0;
    Finding f = finding(FindingKind::kDuplicate,
                        last ? RepairAction::kRemoveMemberAndAssociation : RepairAction::kRemove,
                        associations[l.association]);
    f.rule = keyText(rules.path(l.rule), kPolicyRuleName);
    f.member = name;
    f.memberPath = member;
    findings.push_back(std::move(f));
  }

  // Members no rule loads: adopted by the rule their keys name, removed when
  // there is none or when it already loads a member of that name.
  for (std::size_t m = 0; m < members.paths().size(); ++m) {
    if (liveCount[m] > 0) continue;
    const cim::CIMObjectPath& member = members.paths()[m];
    const std::size_t rule = rules.ruleOf(member);
    Finding f = finding(rule == PathIndex::kNone ? FindingKind::kNoRule : FindingKind::kOrphan,
                        RepairAction::kRemove, member);
    f.rule = keyText(member, kPolicyRuleName);
    f.member = keyText(member, nameKey);
    if (rule != PathIndex::kNone) {
      f.shadowed = !rules.memberNames(rule, kind).insert(f.member).second;
      if (!f.shadowed) {
        f.action = RepairAction::kAdopt;
        f.rulePath = rules.path(rule);
      }
    }
    findings.push_back(std::move(f));
  }
}

int repairOrder(FindingKind kind) {
  switch (kind) {
    case FindingKind::kDanglingAssociation:
      return 0;
    case FindingKind::kNoRule:
      return 1;
    case FindingKind::kDuplicate:
      return 2;
    case FindingKind::kOrphan:
      return 3;
  }
  return 4;
}

// Deletes `path`; one already gone counts as deleted.
void removeInstance(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  try {
    client.deleteInstance(path);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_NOT_FOUND) throw;
  }
}

// Creates the association of an orphan to its rule with the default values;
// one that already exists (an earlier run whose answer was lost) is the one
// wanted, since its keys are the two references.
void adopt(cim::CIMClient& client, const Finding& finding) {
  cim::CIMInstance association(associationClass(finding.memberKind));
  association.setProperty(kGroupComponent, cim::CIMValue(finding.rulePath));
  association.setProperty(kPartComponent, cim::CIMValue(finding.path));
  if (finding.memberKind == MemberKind::kCondition) {
    association.setProperty("GroupNumber", cim::CIMValue(static_cast<unsigned short>(0)));
    association.setProperty("ConditionNegated", cim::CIMValue(cim::Bool(false)));
  } else {
    association.setProperty("ActionOrder", cim::CIMValue(static_cast<unsigned short>(0)));
  }
  try {
    client.createInstance(association);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_ALREADY_EXISTS) throw;
  }
}

}  // namespace

const char* memberClass(MemberKind kind) {
  return kind == MemberKind::kCondition ? kConditionClass : kActionClass;
}

const char* associationClass(MemberKind kind) {
  return kind == MemberKind::kCondition ? kConditionAssociationClass : kActionAssociationClass;
}

const char* findingClass(const Finding& finding) {
  const bool isAssociation =
      finding.kind == FindingKind::kDanglingAssociation || finding.kind == FindingKind::kDuplicate;
  return isAssociation ? associationClass(finding.memberKind) : memberClass(finding.memberKind);
}

std::vector<Finding> checkStore(cim::CIMClient& client) {
  const cim::String nameSpace = client.getNameSpace();
  Rules rules(namesOf(client, kRuleClass), nameSpace);
  std::vector<Finding> findings;
  checkKind(client, MemberKind::kCondition, rules, findings);
  checkKind(client, MemberKind::kAction, rules, findings);
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return std::make_tuple(repairOrder(a.kind), a.rule, a.memberKind, a.member) <
           std::make_tuple(repairOrder(b.kind), b.rule, b.memberKind, b.member);
  });
  return findings;
}

void repairStore(cim::CIMClient& client, const std::vector<Finding>& findings,
                 const std::function<void(const Finding&)>& done) {
  std::vector<const Finding*> order;
  for (const Finding& finding : findings) order.push_back(&finding);
  std::stable_sort(order.begin(), order.end(), [](const Finding* a, const Finding* b) {
    return repairOrder(a->kind) < repairOrder(b->kind);
  });
  for (const Finding* next : order) {
    const Finding& finding = *next;
    switch (finding.action) {
      case RepairAction::kAdopt:
        adopt(client, finding);
        break;
      case RepairAction::kRemoveMemberAndAssociation:
        removeInstance(client, finding.memberPath);
        removeInstance(client, finding.path);
        break;
      case RepairAction::kRemove:
        removeInstance(client, finding.path);
        break;
    }
    if (done) done(finding);
  }
}

}  // namespace policyctl
