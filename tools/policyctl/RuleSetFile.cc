/*
 * Converts sets of rules to and from their JSON text and refuses input that does not fit the
 * format. readRuleSet works in two stages: the parser runs with DuplicateFieldCheck watching its
 * events for repeated keys, then Reader walks the parsed document and builds the entries. In the
 * other direction, entryOf makes an entry from a stored policy rule, and writeRuleSet sorts
 * entries and has ruleToJson produce each one. The first problem found is thrown as a Failure, so
 * a caller never receives part of a list.
 */
#include "RuleSetFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include <vela/policy/ConditionOperator.h>

#include "Failure.h"
#include "Table.h"

namespace policyctl {
namespace {

using Pointer = OrderedJson::json_pointer;

// These lists are closed: requireObject refuses any other key, so a misspelt optional field is an
// error and not a silent default. A key that ruleToJson writes must be listed here too, or a
// written file could not be read back.
const std::vector<std::string> kDocumentFields = {"formatVersion", "rules"};
const std::vector<std::string> kRuleFields = {"name",
                                              "group",
                                              "description",
                                              "enabled",
                                              "conditionListType",
                                              "sequencedActions",
                                              "executionStrategy",
                                              "decisionStrategy",
                                              "conditions",
                                              "actions",
                                              "renamedFrom"};
const std::vector<std::string> kConditionFields = {"name",     "instance", "variable",
                                                   "operator", "value",    "group"};
const std::vector<std::string> kActionFields = {"name", "log", "order"};

template <class Entry>
void sortByName(std::vector<Entry>& entries) {
  // std::sort leaves the order of equal names open, so a repeatable result needs unique names.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

// Checks one document and builds the entries; every refusal names the place.
class Reader {
 public:
  explicit Reader(const std::string& source) : m_source(source) {}

  std::vector<RuleEntry> read(const OrderedJson& document) const {
    const Pointer root;
    requireObject(document, root, "the document", kDocumentFields);
    const OrderedJson& version = required(document, root, "formatVersion");
    // A version written as a string or with a decimal point is not an integer and is refused,
    // whatever its value.
    if (!version.is_number_integer() || version.get<long long>() != kRuleSetFormatVersion) {
      fail(root / "formatVersion", "unsupported format version " + version.dump() +
                                       " (this policyctl reads " +
                                       std::to_string(kRuleSetFormatVersion) + ")");
    }
    const OrderedJson& rules = required(document, root, "rules");
    const Pointer rulesAt = root / "rules";
    if (!rules.is_array()) fail(rulesAt, "expected an array of rules");
    std::vector<RuleEntry> entries;
    std::map<std::string, Pointer> seen;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const Pointer at = rulesAt / i;
      entries.push_back(readRule(rules[i], at));
      noDuplicate(seen, entries.back().name, at, "rule");
    }
    // Has to wait until all rules are read, because renamedFrom may name a rule further down the
    // file.
    checkRenames(entries, rulesAt);
    return entries;
  }

 private:
  // The place is a JSON pointer such as /rules/2/name; the empty pointer is the root and is put
  // into words. Being noreturn lets functions that return a value end on a call to this one.
  [[noreturn]] void fail(const Pointer& at, const std::string& what) const {
    const std::string place = at.empty() ? std::string("the document") : at.to_string();
    throw Failure(ExitStatus::kUsage, m_source + ": " + place + ": " + what);
  }

  void requireObject(const OrderedJson& value, const Pointer& at, const char* what,
                     const std::vector<std::string>& fields) const {
    if (!value.is_object()) fail(at, std::string("expected an object (") + what + ")");
    for (const auto& member : value.items()) {
      if (std::find(fields.begin(), fields.end(), member.key()) == fields.end()) {
        fail(at / member.key(),
             "unknown field " + quote(member.key()) + " (" + what + " has " + joined(fields) + ")");
      }
    }
  }

  // The result refers into `object`, so it is valid only as long as the document is.
  const OrderedJson& required(const OrderedJson& object, const Pointer& at,
                              const std::string& key) const {
    const auto it = object.find(key);
    if (it == object.end()) fail(at, "missing field " + quote(key));
    return *it;
  }

  std::string text(const OrderedJson& value, const Pointer& at) const {
    if (value.is_string()) return value.get<std::string>();
    // The base64 form must have exactly that one member. For example {"base64": "aGk="} gives the
    // two bytes "hi", while the same object with a second key is refused.
    if (value.is_object() && value.size() == 1 && value.contains("base64") &&
        value["base64"].is_string()) {
      std::string bytes;
      if (decodeBase64(value["base64"].get<std::string>(), bytes)) return bytes;
      fail(at / "base64", "not valid base64");
    }
    fail(at, "expected a string, or {\"base64\": \"...\"} for bytes that are not UTF-8");
  }

  std::string text(const OrderedJson& object, const Pointer& at, const std::string& key,
                   bool isRequired) const {
    // An absent optional field reads as an empty string, so the entry does not tell it from one
    // given as "".
    if (!isRequired && !object.contains(key)) return std::string();
    return text(required(object, at, key), at / key);
  }

  std::string name(const OrderedJson& object, const Pointer& at) const {
    std::string value = text(object, at, "name", true);
    if (value.empty()) fail(at / "name", "a name must not be empty");
    return value;
  }

  unsigned short number(const OrderedJson& object, const Pointer& at, const std::string& key,
                        unsigned short absent) const {
    if (!object.contains(key)) return absent;
    const OrderedJson& value = object[key];
    if (!value.is_number_integer()) fail(at / key, "expected an integer from 0 to 65535");
    // The parser stores an integer without a minus sign as unsigned, so a signed value here is
    // negative or -0 and needs no upper test. 65536 fails the first test, -1 the second, and -0
    // passes as 0. A number such as 1.0, or one too big for 64 bits, is held as floating point and
    // was already refused above.
    if (value.is_number_unsigned() ? value.get<unsigned long long>() > 65535
                                   : value.get<long long>() < 0) {
      fail(at / key, value.dump() + " is out of range 0 to 65535");
    }
    return static_cast<unsigned short>(value.get<unsigned long long>());
  }

  bool flag(const OrderedJson& object, const Pointer& at, const std::string& key,
            bool absent) const {
    if (!object.contains(key)) return absent;
    if (!object[key].is_boolean()) fail(at / key, "expected true or false");
    return object[key].get<bool>();
  }

  void noDuplicate(std::map<std::string, Pointer>& seen, const std::string& name, const Pointer& at,
                   const char* kind) const {
    // The map keeps the place of the first use, which the message gives along with the second.
    const auto inserted = seen.emplace(name, at);
    if (!inserted.second) {
      fail(at / "name", std::string(kind) + " " + quote(name) + " is given twice (also at " +
                            inserted.first->second.to_string() + ")");
    }
  }

  // A rename takes one stored rule that the file no longer names.
  void checkRenames(const std::vector<RuleEntry>& entries, const Pointer& rulesAt) const {
    // Collects the names of the whole file first, so that a rename is checked against rules before
    // and after it, itself included: a rule cannot be renamed from its own name.
    std::map<std::string, Pointer> names;
    for (std::size_t i = 0; i < entries.size(); ++i) names.emplace(entries[i].name, rulesAt / i);
    std::map<std::string, Pointer> sources;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& from = entries[i].renamedFrom;
      if (from.empty()) continue;
      const Pointer at = rulesAt / i / "renamedFrom";
      const auto named = names.find(from);
      if (named != names.end()) {
        fail(at, "rule " + quote(from) + " is also in the file (at " + named->second.to_string() +
                     "): a rule renamed from it cannot keep it");
      }
      // Two rules with the same source would both be compared with the one stored rule in
      // diffRuleSets, although a rename can move it only once.
      const auto other = sources.emplace(from, at);
      if (!other.second) {
        fail(at, "rule " + quote(from) + " is renamed twice (also at " +
                     other.first->second.to_string() + ")");
      }
    }
  }

  RuleEntry readRule(const OrderedJson& value, const Pointer& at) const {
    requireObject(value, at, "a rule", kRuleFields);
    RuleEntry rule;
    rule.name = name(value, at);
    // The group must be given but may be empty; only names are refused when empty.
    rule.group = text(value, at, "group", true);
    rule.description = text(value, at, "description", false);
    // An omitted number reads as 0, so leaving out "enabled" is the same as writing 0.
    rule.enabled = number(value, at, "enabled", 0);
    rule.conditionListType = number(value, at, "conditionListType", 0);
    rule.sequencedActions = number(value, at, "sequencedActions", 0);
    rule.executionStrategy = number(value, at, "executionStrategy", 0);
    rule.decisionStrategy = number(value, at, "decisionStrategy", 0);
    if (value.contains("renamedFrom")) {
      rule.renamedFrom = text(value, at, "renamedFrom", true);
      // An empty renamedFrom in an entry means no rename, so one written out as empty is refused
      // instead of being ignored.
      if (rule.renamedFrom.empty()) fail(at / "renamedFrom", "a name must not be empty");
    }
    rule.conditions =
        readMembers<ConditionEntry>(value, at, "conditions", "condition", &Reader::readCondition);
    rule.actions = readMembers<ActionEntry>(value, at, "actions", "action", &Reader::readAction);
    return rule;
  }

  // The members under `key` of a rule, each read by `read`, their names
  // unique.
  template <class Entry>
  std::vector<Entry> readMembers(const OrderedJson& rule, const Pointer& at, const std::string& key,
                                 const char* kind,
                                 Entry (Reader::*read)(const OrderedJson&, const Pointer&)
                                     const) const {
    std::vector<Entry> entries;
    // An absent array and an empty one give the same result: no members.
    if (!rule.contains(key)) return entries;
    if (!rule[key].is_array()) fail(at / key, "expected an array");
    // A new map for each call makes names unique within one array only. A condition and an action
    // may share a name, as may conditions of different rules.
    std::map<std::string, Pointer> seen;
    for (std::size_t i = 0; i < rule[key].size(); ++i) {
      const Pointer memberAt = at / key / i;
      // `read` is a pointer to readCondition or readAction. It runs before the duplicate test
      // because the entry's name is known only afterwards, so a member's own faults are reported
      // first.
      entries.push_back((this->*read)(rule[key][i], memberAt));
      noDuplicate(seen, entries.back().name, memberAt, kind);
    }
    return entries;
  }

  ConditionEntry readCondition(const OrderedJson& value, const Pointer& at) const {
    requireObject(value, at, "a condition", kConditionFields);
    ConditionEntry condition;
    condition.name = name(value, at);
    condition.instance = text(value, at, "instance", true);
    condition.variable = text(value, at, "variable", true);
    const OrderedJson& op = required(value, at, "operator");
    // The type test must come first, as get<std::string> throws the JSON library's own exception
    // on any other type, without the place in the file.
    if (!op.is_string() || !operatorKnown(op.get<std::string>())) {
      fail(at / "operator", "unknown operator " + op.dump() + ": use one of < == > >= != <=");
    }
    condition.op = op.get<std::string>();
    condition.value = text(value, at, "value", true);
    condition.group = number(value, at, "group", 0);
    return condition;
  }

  static bool operatorKnown(const std::string& op) {
    // The parsed type and negation are thrown away; the entry keeps the operator as text, and only
    // the success of the parse matters here.
    unsigned short type = 0;
    bool negated = false;
    return parseConditionOperator(op, type, negated);
  }

  ActionEntry readAction(const OrderedJson& value, const Pointer& at) const {
    requireObject(value, at, "an action", kActionFields);
    ActionEntry action;
    action.name = name(value, at);
    // Unlike the numbers, an omitted "log" does not read as zero or false but as true.
    action.log = flag(value, at, "log", true);
    action.order = number(value, at, "order", 0);
    return action;
  }

  // Held by reference, so the string passed in must outlive the Reader.
  const std::string& m_source;
};

// The parser quotes what it last read, which may be any bytes: a message
// shows those outside printable ASCII as <XX>.
std::string printable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  // Going through unsigned char keeps the shift below from giving a negative index for bytes from
  // 0x80 up. The byte E9 becomes <E9>, a line feed <0A>.
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += std::string("<") + kHex[c >> 4] + kHex[c & 0xF] + ">";
    }
  }
  return shown;
}

// "SOURCE:LINE:COLUMN: not valid JSON: <what>" from the parser's message,
// which reads "[json.exception.parse_error.N] parse error at line L, column
// C: <what>".
Failure syntaxFailure(const std::string& source, const OrderedJson::parse_error& e) {
  const std::string message = printable(e.what());
  // Each search starts where the one before it matched, and a search from npos finds nothing, so
  // one failure carries through to the test below. A message of another shape is then passed on
  // whole.
  const std::size_t line = message.find("at line ");
  const std::size_t column = message.find(", column ", line);
  const std::size_t what = message.find(": ", column);
  if (line == std::string::npos || column == std::string::npos || what == std::string::npos) {
    return Failure(ExitStatus::kUsage, source + ": not valid JSON: " + message);
  }
  const std::size_t lineStart = line + std::strlen("at line ");
  const std::size_t columnStart = column + std::strlen(", column ");
  return Failure(ExitStatus::kUsage, source + ":" + message.substr(lineStart, column - lineStart) +
                                         ":" + message.substr(columnStart, what - columnStart) +
                                         ": not valid JSON: " + message.substr(what + 2));
}

// Refuses a member name given twice in one object, which the parser would
// otherwise take silently (the last one wins): a hand-edited file that says
// "log" twice is a mistake to point at, not to guess about.
class DuplicateFieldCheck {
 public:
  explicit DuplicateFieldCheck(const std::string& source) : m_source(source) {}

  // Called by the parser for each event in text order. m_frames mirrors the objects and arrays
  // open at that moment: a start pushes a frame and an end pops it, so back() is the innermost
  // one.
  bool operator()(int, OrderedJson::parse_event_t event, OrderedJson& parsed) {
    using Event = OrderedJson::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        // Must come before the push, while back() is still the parent array that this object or
        // array is an element of.
        countElement();
        m_frames.push_back(Frame{event == Event::array_start, 0, std::string(), {}});
        break;
      case Event::object_end:
      case Event::array_end:
        m_frames.pop_back();
        break;
      case Event::key: {
        // A key occurs only inside an object, so the innermost frame is that object. Its key is
        // stored for objectPointer, which needs it once a nested object or array is open.
        Frame& object = m_frames.back();
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second) {
          // readRuleSet catches only the parser's own parse_error, so this Failure reaches its
          // caller unaltered.
          throw Failure(ExitStatus::kUsage, m_source + ": " +
                                                (objectPointer() / object.key).to_string() +
                                                ": field " + quote(object.key) + " is given twice");
        }
        break;
      }
      case Event::value:
        countElement();
        break;
    }
    // True tells the parser to keep the value; false would drop it from the result.
    return true;
  }

 private:
  struct Frame {
    bool isArray;
    std::size_t count;  // an array's elements so far
    std::string key;    // an object's current member
    std::set<std::string> keys;
  };

  void countElement() {
    // Does nothing for a value at the root or directly in an object, where the key and not a count
    // gives the place.
    if (!m_frames.empty() && m_frames.back().isArray) ++m_frames.back().count;
  }

  // Where the innermost open object is.
  Pointer objectPointer() const {
    Pointer at;
    // Each frame but the last supplies the step to the frame inside it. In the second rule, the
    // root gives "rules" and the array, having counted 2, gives index 1: /rules/1. The count is at
    // least 1 here, since an element is counted before its frame is pushed.
    for (std::size_t i = 0; i + 1 < m_frames.size(); ++i) {
      at = m_frames[i].isArray ? at / (m_frames[i].count - 1) : at / m_frames[i].key;
    }
    return at;
  }

  const std::string& m_source;
  std::vector<Frame> m_frames;
};

}  // namespace

// Writes every field, even one with a default value, because fieldChanges in the diff looks up the
// same keys on both sides. renamedFrom is left out: it is an instruction in a file, so it shows up
// neither in written files nor as a field difference. The keys come out in the order they are
// assigned here.
OrderedJson ruleToJson(const RuleEntry& rule) {
  OrderedJson json = OrderedJson::object();
  json["name"] = textToJson(rule.name);
  json["group"] = textToJson(rule.group);
  json["description"] = textToJson(rule.description);
  json["enabled"] = rule.enabled;
  json["conditionListType"] = rule.conditionListType;
  json["sequencedActions"] = rule.sequencedActions;
  json["executionStrategy"] = rule.executionStrategy;
  json["decisionStrategy"] = rule.decisionStrategy;
  json["conditions"] = OrderedJson::array();
  for (const ConditionEntry& c : rule.conditions) {
    OrderedJson condition = OrderedJson::object();
    condition["name"] = textToJson(c.name);
    condition["instance"] = textToJson(c.instance);
    condition["variable"] = textToJson(c.variable);
    // Written as a plain string and not through textToJson, as readCondition accepts no base64
    // form for an operator.
    condition["operator"] = c.op;
    condition["value"] = textToJson(c.value);
    condition["group"] = c.group;
    json["conditions"].push_back(std::move(condition));
  }
  json["actions"] = OrderedJson::array();
  for (const ActionEntry& a : rule.actions) {
    OrderedJson action = OrderedJson::object();
    action["name"] = textToJson(a.name);
    action["log"] = a.log;
    action["order"] = a.order;
    json["actions"].push_back(std::move(action));
  }
  return json;
}

// Takes the rules by value because it sorts them and their members in place. With unique names,
// the same rules give the same text whatever order they arrive in.
std::string writeRuleSet(std::vector<RuleEntry> rules) {
  sortByName(rules);
  OrderedJson document = OrderedJson::object();
  document["formatVersion"] = kRuleSetFormatVersion;
  document["rules"] = OrderedJson::array();
  for (RuleEntry& rule : rules) {
    sortByName(rule.conditions);
    sortByName(rule.actions);
    document["rules"].push_back(ruleToJson(rule));
  }
  // Indents by two spaces and leaves non-ASCII characters unescaped. The strict handler throws on
  // a string that is not valid UTF-8 instead of replacing bytes, so text that could not be read
  // back unchanged is not written.
  return document.dump(2, ' ', false, OrderedJson::error_handler_t::strict) + "\n";
}

std::vector<RuleEntry> readRuleSet(const std::string& text, const std::string& source) {
  OrderedJson document;
  try {
    // Repeated keys have to be caught during the parse: the finished document holds only one value
    // per key, so Reader could no longer see them.
    document = OrderedJson::parse(text, DuplicateFieldCheck(source));
  } catch (const OrderedJson::parse_error& e) {
    throw syntaxFailure(source, e);
  }
  return Reader(source).read(document);
}

RuleEntry entryOf(const PolicyRule& rule, const std::string& group) {
  RuleEntry entry;
  // Assigns only the RuleView part of the entry; whatever RuleEntry adds to it keeps its initial
  // value.
  static_cast<RuleView&>(entry) = viewOf(rule, group);
  for (const ConditionEntry& c : entry.conditions) {
    // An empty operator marks a stored condition type that has no spelling in the file format. The
    // whole rule is refused, since leaving the condition out would write a rule with another
    // meaning.
    if (!c.op.empty()) continue;
    // The status is kInternal and not kUsage as elsewhere here, because the cause lies in the
    // stored rule and not in a file the user gave. The number is fetched from the stored rule, as
    // the entry holds only the operator text.
    throw Failure(ExitStatus::kInternal,
                  "condition " + quote(c.name) + " of rule " + quote(entry.name) +
                      " has the stored condition type " +
                      std::to_string(rule.m_conditions.at(cim::String(c.name))->m_conditionType) +
                      ", which a rule-set file cannot express");
  }
  return entry;
}

}  // namespace policyctl
