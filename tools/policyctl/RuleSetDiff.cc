/*
 * Compares two lists of rules and renders the differences as text or as JSON. diffRuleSets pairs
 * the rules by name or by rename and hands each pair to diffRule, which compares the JSON form
 * that ruleToJson gives, so that both sides have the same keys. Conditions and actions are paired
 * by name in diffMembers. printChanges and changesToJson only render the finished list; both rely
 * on a null `before` to tell an added value from a changed one.
 */
#include "RuleSetDiff.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>

namespace policyctl {
namespace {

// Keys of the member arrays in the JSON output. Each must equal a MemberChange::kind with an "s"
// appended, since changesToJson builds the key that way.
const char* const kMemberKinds[] = {"conditions", "actions"};

const char* changeName(Change change) {
  switch (change) {
    case Change::kAdded:
      return "added";
    case Change::kRemoved:
      return "removed";
    default:
      return "changed";
  }
}

// The fields of two objects of the file that differ, members of `skipped`
// aside; `before` null: every field of `after`.
std::vector<FieldChange> fieldChanges(const OrderedJson& before, const OrderedJson& after,
                                      const std::set<std::string>& skipped) {
  std::vector<FieldChange> changes;
  // Needs two objects with the same keys, as ruleToJson writes them: a field of `before` alone
  // would go unreported, and looking up a key that a const object lacks is undefined.
  for (const auto& field : after.items()) {
    if (skipped.count(field.key())) continue;
    if (before.is_null()) {
      changes.push_back(FieldChange{field.key(), OrderedJson(), field.value()});
    } else if (before[field.key()] != field.value()) {
      changes.push_back(FieldChange{field.key(), before[field.key()], field.value()});
    }
  }
  return changes;
}

// Gives the raw bytes whichever form the name has, so that members are matched and sorted by their
// real names and not by a base64 spelling.
std::string nameOf(const OrderedJson& object) {
  const OrderedJson& name = object["name"];
  if (name.is_string()) return name.get<std::string>();
  std::string bytes;
  decodeBase64(name["base64"].get<std::string>(), bytes);
  return bytes;
}

std::map<std::string, OrderedJson> byName(const OrderedJson& array) {
  std::map<std::string, OrderedJson> members;
  // emplace keeps the first of two members with the same name.
  for (const OrderedJson& member : array) members.emplace(nameOf(member), member);
  return members;
}

void diffMembers(const OrderedJson& before, const OrderedJson& after, const char* kind,
                 const char* singular, std::vector<MemberChange>& changes) {
  const std::map<std::string, OrderedJson> old = byName(before[kind]);
  const std::map<std::string, OrderedJson> now = byName(after[kind]);
  // Walking the sorted union reports additions, removals and changes together in byte order. With
  // a and b before and b and c after: a is removed, b compared, c added.
  std::set<std::string> names;
  for (const auto& entry : old) names.insert(entry.first);
  for (const auto& entry : now) names.insert(entry.first);
  for (const std::string& name : names) {
    const auto was = old.find(name);
    const auto is = now.find(name);
    if (was == old.end()) {
      changes.push_back(MemberChange{Change::kAdded, singular, name,
                                     fieldChanges(OrderedJson(), is->second, {"name"})});
    } else if (is == now.end()) {
      changes.push_back(MemberChange{Change::kRemoved, singular, name, {}});
    } else {
      std::vector<FieldChange> fields = fieldChanges(was->second, is->second, {"name"});
      if (!fields.empty()) {
        changes.push_back(MemberChange{Change::kChanged, singular, name, std::move(fields)});
      }
    }
  }
}

RuleChange diffRule(const RuleEntry* stored, const RuleEntry& wanted) {
  const OrderedJson after = ruleToJson(wanted);
  const OrderedJson before = stored ? ruleToJson(*stored) : OrderedJson();
  // A stored rule gives kChanged even when nothing differs; diffRuleSets drops such a result. The
  // name is skipped because only a rename alters it, and the two arrays because diffMembers
  // compares them by name, so a mere reordering is no change.
  RuleChange change{stored ? Change::kChanged : Change::kAdded,
                    wanted.name,
                    std::string(),
                    fieldChanges(before, after, {"name", "conditions", "actions"}),
                    {}};
  // Takes the place of an absent stored rule, because diffMembers looks up both arrays and a null
  // `before` has neither. Every member then comes out as added.
  const OrderedJson empty = {{"conditions", OrderedJson::array()},
                             {"actions", OrderedJson::array()}};
  diffMembers(stored ? before : empty, after, "conditions", "condition", change.members);
  diffMembers(stored ? before : empty, after, "actions", "action", change.members);
  return change;
}

// Display of a field's value: JSON's own form, on one line.
std::string shown(const OrderedJson& value) { return compactJson(value); }

struct Palette {
  const char* added;
  const char* removed;
  const char* changed;
  const char* reset;
  const char* of(Change change) const {
    return change == Change::kAdded ? added : change == Change::kRemoved ? removed : changed;
  }
};

// Indexed by the value of Change, so the order must follow the enumerators: kAdded is 0, kRemoved
// 1, kChanged 2.
const char kMarks[] = {'+', '-', '~'};

void printFields(std::ostream& out, const std::vector<FieldChange>& fields, const char* indent) {
  for (const FieldChange& f : fields) {
    out << indent << f.field << ": ";
    if (f.before.is_null()) {
      out << shown(f.after) << '\n';
    } else {
      out << shown(f.before) << " -> " << shown(f.after) << '\n';
    }
  }
}

OrderedJson fieldsToJson(const std::vector<FieldChange>& fields) {
  OrderedJson list = OrderedJson::array();
  for (const FieldChange& f : fields) {
    OrderedJson field = OrderedJson::object();
    field["field"] = f.field;
    // An added value has no "old" key at all, rather than a null one.
    if (!f.before.is_null()) field["old"] = f.before;
    field["new"] = f.after;
    list.push_back(std::move(field));
  }
  return list;
}

}  // namespace

std::vector<RuleChange> diffRuleSets(const std::vector<RuleEntry>& stored,
                                     const std::vector<RuleEntry>& wanted, bool prune) {
  // The pointers refer to elements of `stored`, which must stay unmodified while they are in use.
  std::map<std::string, const RuleEntry*> storedByName;
  for (const RuleEntry& rule : stored) storedByName.emplace(rule.name, &rule);
  std::map<std::string, RuleChange> changes;
  std::set<std::string> groups;
  std::set<std::string> wantedNames;
  for (const RuleEntry& rule : wanted) {
    // Pruning is limited to the groups collected here, so an empty `wanted` removes nothing.
    groups.insert(rule.group);
    wantedNames.insert(rule.name);
    const auto it = storedByName.find(rule.name);
    const RuleEntry* source = it == storedByName.end() ? nullptr : it->second;
    std::string renamedFrom;
    // A stored rule of the same name wins over renamedFrom. With A and B both stored and B wanted
    // as renamed from A, B is compared with B, and A stays open to pruning. The same file can thus
    // be compared again after its rename was carried out.
    if (!source && !rule.renamedFrom.empty()) {
      const auto from = storedByName.find(rule.renamedFrom);
      if (from != storedByName.end()) {
        source = from->second;
        renamedFrom = rule.renamedFrom;
        // The rename removes it; a prune must not remove it again.
        wantedNames.insert(renamedFrom);
      }
    }
    RuleChange change = diffRule(source, rule);
    change.renamedFrom = renamedFrom;
    // A rename is reported even if nothing else differs; a rule equal to its stored one is left
    // out.
    if (change.change == Change::kAdded || !renamedFrom.empty() || !change.fields.empty() ||
        !change.members.empty()) {
      changes.emplace(rule.name, std::move(change));
    }
  }
  if (prune) {
    for (const RuleEntry& rule : stored) {
      // The names already in `changes` are all in wantedNames, so a removal cannot collide with
      // one of them.
      if (groups.count(rule.group) && !wantedNames.count(rule.name)) {
        changes.emplace(rule.name, RuleChange{Change::kRemoved, rule.name, std::string(), {}, {}});
      }
    }
  }
  std::vector<RuleChange> ordered;
  for (auto& entry : changes) ordered.push_back(std::move(entry.second));
  return ordered;
}

void printChanges(std::ostream& out, const std::vector<RuleChange>& changes, bool colour) {
  // Empty strings switch colour off, so the printing below needs no second path.
  const Palette palette =
      colour ? Palette{"\033[32m", "\033[31m", "\033[33m", "\033[0m"} : Palette{"", "", "", ""};
  if (changes.empty()) {
    out << "No changes.\n";
    return;
  }
  for (const RuleChange& rule : changes) {
    out << palette.of(rule.change) << kMarks[static_cast<int>(rule.change)] << " rule "
        << shown(textToJson(rule.name));
    if (!rule.renamedFrom.empty())
      out << " (renamed from " << shown(textToJson(rule.renamedFrom)) << ")";
    out << palette.reset << '\n';
    printFields(out, rule.fields, "    ");
    for (const MemberChange& member : rule.members) {
      out << "  " << palette.of(member.change) << kMarks[static_cast<int>(member.change)] << ' '
          << member.kind << ' ' << shown(textToJson(member.name)) << palette.reset << '\n';
      printFields(out, member.fields, "      ");
    }
  }
}

OrderedJson changesToJson(const std::vector<RuleChange>& changes) {
  OrderedJson rules = OrderedJson::array();
  for (const RuleChange& rule : changes) {
    OrderedJson entry = OrderedJson::object();
    entry["name"] = textToJson(rule.name);
    entry["change"] = changeName(rule.change);
    if (!rule.renamedFrom.empty()) entry["renamedFrom"] = textToJson(rule.renamedFrom);
    entry["fields"] = fieldsToJson(rule.fields);
    // Creating both arrays first keeps them present, and in this order, even when the rule has no
    // member changes.
    for (const char* kind : kMemberKinds) entry[kind] = OrderedJson::array();
    for (const MemberChange& member : rule.members) {
      OrderedJson m = OrderedJson::object();
      m["name"] = textToJson(member.name);
      m["change"] = changeName(member.change);
      m["fields"] = fieldsToJson(member.fields);
      entry[std::string(member.kind) + "s"].push_back(std::move(m));
    }
    rules.push_back(std::move(entry));
  }
  OrderedJson document = OrderedJson::object();
  document["changed"] = !changes.empty();
  document["rules"] = std::move(rules);
  return document;
}

bool colourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset, and the terminal test below then decides.
  if (noColour && *noColour) return false;
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace policyctl
