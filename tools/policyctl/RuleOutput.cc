/*
 * Writes rules and command outcomes to a stream, as JSON or as text. Each public function branches
 * on the format first: the JSON side writes a single object through JsonWriter and ends it with a
 * newline, while the text side prints tables or a sentence. printChange reuses printRule for its
 * JSON, so a changed rule and a shown rule have the same form. The functions work on values
 * already gathered and make no requests to the server.
 */
#include "RuleOutput.h"

#include "Json.h"
#include "Table.h"

namespace policyctl {
namespace {

// Widens a condition's group and an action's order to the type the settings are cast to, so that
// they reach JsonWriter as unsigned long too.
unsigned long number(unsigned short value) { return value; }

void writeRuleJson(JsonWriter& json, const RuleView& rule) {
  // Each begin call needs its matching end call, and key() comes right before the array it names.
  // The final newline is left to the caller.
  json.beginObject();
  json.field("name", rule.name);
  json.field("group", rule.group);
  json.field("description", rule.description);
  // Cast to a number, so that it appears as in the text table and not as true or false.
  json.field("enabled", static_cast<unsigned long>(rule.enabled));
  json.field("conditionListType", static_cast<unsigned long>(rule.conditionListType));
  json.field("sequencedActions", static_cast<unsigned long>(rule.sequencedActions));
  json.field("executionStrategy", static_cast<unsigned long>(rule.executionStrategy));
  json.field("decisionStrategy", static_cast<unsigned long>(rule.decisionStrategy));
  json.key("conditions");
  json.beginArray();
  // With no conditions the loop writes nothing but the array stays, empty, so a reader of the JSON
  // finds the key either way; the text form says "none" instead. The same holds for actions.
  for (const ConditionView& c : rule.conditions) {
    json.beginObject();
    json.field("name", c.name);
    json.field("instance", c.instance);
    json.field("variable", c.variable);
    json.field("operator", c.op);
    json.field("value", c.value);
    json.field("group", number(c.group));
    json.endObject();
  }
  json.endArray();
  json.key("actions");
  json.beginArray();
  for (const ActionView& a : rule.actions) {
    json.beginObject();
    json.field("name", a.name);
    json.field("log", a.log);
    json.field("order", number(a.order));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void printRuleTables(std::ostream& out, const RuleView& rule) {
  // The rule's name takes the table's first row, and the settings follow below it as pairs of
  // label and value.
  Table settings({"Rule", rule.name});
  settings.addRow({"Group", rule.group});
  settings.addRow({"Description", rule.description});
  settings.addRow({"Enabled", std::to_string(rule.enabled)});
  settings.addRow({"Condition list type", std::to_string(rule.conditionListType)});
  settings.addRow({"Sequenced actions", std::to_string(rule.sequencedActions)});
  settings.addRow({"Execution strategy", std::to_string(rule.executionStrategy)});
  settings.addRow({"Decision strategy", std::to_string(rule.decisionStrategy)});
  settings.print(out);

  out << '\n';
  if (rule.conditions.empty()) {
    out << "Conditions: none\n";
  } else {
    out << "Conditions:\n";
    Table conditions({"NAME", "INSTANCE", "VARIABLE", "OP", "VALUE", "GROUP"});
    for (const ConditionView& c : rule.conditions) {
      conditions.addRow({c.name, c.instance, c.variable, c.op, c.value, std::to_string(c.group)});
    }
    conditions.print(out);
  }

  out << '\n';
  if (rule.actions.empty()) {
    out << "Actions: none\n";
  } else {
    out << "Actions:\n";
    Table actions({"NAME", "LOG", "ORDER"});
    for (const ActionView& a : rule.actions) {
      // The words of --log and --no-log.
      actions.addRow({a.name, a.log ? "log" : "no-log", std::to_string(a.order)});
    }
    actions.print(out);
  }
}

}  // namespace

void printRuleList(std::ostream& out, OutputFormat format, const std::string& nameSpace,
                   const std::vector<RuleSummary>& rules) {
  if (format == OutputFormat::kJson) {
    JsonWriter json(out);
    json.beginObject();
    json.field("namespace", nameSpace);
    json.key("rules");
    json.beginArray();
    // An empty list still gives an object with the namespace and an empty array; the sentence
    // further down is for text only.
    for (const RuleSummary& r : rules) {
      json.beginObject();
      json.field("name", r.name);
      json.field("group", r.group);
      json.field("enabled", static_cast<unsigned long>(r.enabled));
      json.field("conditionCount", static_cast<unsigned long>(r.conditionCount));
      json.field("actionCount", static_cast<unsigned long>(r.actionCount));
      json.endObject();
    }
    json.endArray();
    json.endObject();
    out << '\n';
    return;
  }
  if (rules.empty()) {
    out << "No rules in namespace " << nameSpace << ".\n";
    return;
  }
  Table table({"NAME", "GROUP", "ENABLED", "CONDITIONS", "ACTIONS"});
  for (const RuleSummary& r : rules) {
    table.addRow({r.name, r.group, std::to_string(r.enabled), std::to_string(r.conditionCount),
                  std::to_string(r.actionCount)});
  }
  table.print(out);
}

void printRule(std::ostream& out, OutputFormat format, const RuleView& rule) {
  if (format == OutputFormat::kJson) {
    JsonWriter json(out);
    writeRuleJson(json, rule);
    out << '\n';
    return;
  }
  printRuleTables(out, rule);
}

void printChange(std::ostream& out, OutputFormat format, const std::string& what,
                 const RuleView& rule) {
  // In JSON the whole rule after the change takes the place of the sentence in `what`.
  if (format == OutputFormat::kJson) {
    printRule(out, format, rule);
    return;
  }
  out << what << '\n';
}

void printDeletion(std::ostream& out, OutputFormat format, const std::string& what,
                   const std::string& name) {
  if (format == OutputFormat::kJson) {
    JsonWriter json(out);
    json.beginObject();
    // The rule is gone, so its name is all there is to report; `what` is used for text alone.
    json.field("deleted", name);
    json.endObject();
    out << '\n';
    return;
  }
  out << what << '\n';
}

}  // namespace policyctl
