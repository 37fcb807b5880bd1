/*
 * Rehearses a command on an in-memory copy of the server's policy instances and prints the writes
 * it made. copyOfServer fills the copy, a WriteRecorder stands between it and the command's
 * client, and a second Context carries that client in place of the real one. The recorded writes
 * are then turned into JSON by writeToJson, which feeds both output forms: the JSON document
 * directly, and the text for people through shown.
 */
#include "DryRun.h"

#include <vela/cim/CIMValue.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/URL.h>
#include <vela/policy/SchemaNames.h>

#include <cstdlib>
#include <memory>

#include "JsonText.h"
#include "SchemaLocator.h"

namespace policyctl {
namespace {

// The classes whose instances make up the rules, in an order in which each
// instance's references point at instances copied before it.
const char* const kPolicyClasses[] = {schema::kComputerSystemClass,
                                      schema::kRuleClass,
                                      schema::kConditionClass,
                                      schema::kActionClass,
                                      schema::kConditionAssociationClass,
                                      schema::kActionAssociationClass};

// Opens a memory: repository with the schema and the server's own namespace, so that paths read
// from the server also hold in the copy.
std::shared_ptr<cim::EmbeddedHandle> copyOfServer(cim::CIMClient& server,
                                                  const std::string& schema) {
  const cim::String ns = server.getNameSpace();
  std::shared_ptr<cim::EmbeddedHandle> copy =
      cim::EmbeddedHandle::open(cim::String("memory:?mof=" + cim::percentEncode(schema, "/")), ns);
  // Each class is read to its end and added as one batch before the next is asked for, which keeps
  // the order that kPolicyClasses sets.
  for (const char* className : kPolicyClasses) {
    cim::CIMInstanceEnumeration instances = server.enumInstancesE(className);
    cim::CIMInstanceArray batch;
    while (instances.hasMoreElements()) batch.push_back(instances.nextElement());
    copy->addInstances(ns, batch);
  }
  return copy;
}

// Declared ahead because the two functions call each other: a key may be a reference, which has
// keys of its own.
OrderedJson valueToJson(const cim::CIMValue& value);

OrderedJson keysToJson(const cim::CIMObjectPath& path) {
  OrderedJson keys = OrderedJson::object();
  for (const cim::CIMProperty& key : path.getKeys()) {
    keys[key.getName().toString().toStdString()] = valueToJson(key.getValue());
  }
  return keys;
}

OrderedJson valueToJson(const cim::CIMValue& value) {
  // A NULL value becomes JSON null here, before anything tries to read its text or type.
  if (!value) return OrderedJson();
  const std::string text = value.toString().toStdString();
  // Arrays must leave before the switch, which looks at the type alone: an array of integers would
  // otherwise be parsed as a single number.
  if (value.isArray()) return textToJson(text);
  switch (value.getType()) {
    case cim::CIMDataType::BOOLEAN:
      return OrderedJson(bool(value.toBool()));
    case cim::CIMDataType::UINT8:
    case cim::CIMDataType::UINT16:
    case cim::CIMDataType::UINT32:
    case cim::CIMDataType::UINT64:
      // Unsigned types have their own conversion because the top half of uint64, such as
      // 18446744073709551615, does not fit the signed one used below.
      return OrderedJson(std::strtoull(text.c_str(), nullptr, 10));
    case cim::CIMDataType::SINT8:
    case cim::CIMDataType::SINT16:
    case cim::CIMDataType::SINT32:
    case cim::CIMDataType::SINT64:
      return OrderedJson(std::strtoll(text.c_str(), nullptr, 10));
    case cim::CIMDataType::REFERENCE: {
      const cim::CIMObjectPath path = value.toCIMObjectPath();
      OrderedJson reference = OrderedJson::object();
      // The "class" member is also the mark by which shown tells a reference from other values.
      reference["class"] = path.getClassName().toStdString();
      reference["keys"] = keysToJson(path);
      return reference;
    }
    default:
      return textToJson(text);
  }
}

// A value on one line: JSON's form, references as Class.Key=value,...
std::string shown(const OrderedJson& value) {
  if (value.is_object() && value.contains("class")) {
    std::string text = value["class"].get<std::string>();
    // The first key is joined with "." and the later ones with ",": class A with keys Name "x" and
    // N 1 gives A.Name="x",N=1.
    const char* separator = ".";
    for (const auto& key : value["keys"].items()) {
      text += separator + key.key() + "=" + shown(key.value());
      separator = ",";
    }
    return text;
  }
  return compactJson(value);
}

OrderedJson writeToJson(const RecordedWrite& write) {
  OrderedJson json = OrderedJson::object();
  json["operation"] = write.operation;
  json["class"] = write.path.getClassName().toStdString();
  json["keys"] = keysToJson(write.path);
  OrderedJson properties = OrderedJson::object();
  for (const cim::CIMProperty& p : write.properties) {
    properties[p.getName().toString().toStdString()] = valueToJson(p.getValue());
  }
  json["properties"] = std::move(properties);
  return json;
}

// Standard output of the command run on the copy: not shown.
class Discard : public std::streambuf {
 protected:
  // Reports success for each character dropped. The inherited overflow returns end-of-file, which
  // would put the stream into a failed state at the first write.
  int overflow(int c) override { return std::char_traits<char>::not_eof(c); }
};

}  // namespace

// Only the copying uses the real client; the command sees nothing but the rehearsal context.
void runDryRun(Context& context, const std::function<void(Context&)>& command) {
  cim::CIMClient& server = context.client();
  const std::shared_ptr<cim::EmbeddedHandle> copy =
      copyOfServer(server, locateSchema(context.options().schemaFile));
  const auto recorder = std::make_shared<WriteRecorder>(copy);
  // Declared before the rehearsal context, which keeps references to the stream, so that both
  // outlive it.
  Discard discard;
  std::ostream silent(&discard);
  Context rehearsal(context.options(), silent, silent);
  // The real server's name is passed along, so messages from the command name the server and not
  // the copy.
  rehearsal.useClient(std::make_unique<cim::CIMClient>(recorder, server.getNameSpace()),
                      context.where());
  // If the command throws, printWrites is not reached and no partial list is shown.
  command(rehearsal);
  printWrites(context.out(), context.format(), recorder->writes());
}

void printWrites(std::ostream& out, OutputFormat format, const std::vector<RecordedWrite>& writes) {
  if (format == OutputFormat::kJson) {
    OrderedJson document = OrderedJson::object();
    document["dryRun"] = true;
    // Set to an array at once, so that a command without writes gives [] and not null.
    document["writes"] = OrderedJson::array();
    for (const RecordedWrite& write : writes) document["writes"].push_back(writeToJson(write));
    out << compactJson(document) << '\n';
    return;
  }
  for (const RecordedWrite& write : writes) {
    const OrderedJson json = writeToJson(write);
    // Only class and keys are taken over, the shape that shown prints as a path.
    OrderedJson path = OrderedJson::object();
    path["class"] = json["class"];
    path["keys"] = json["keys"];
    out << write.operation << ' ' << shown(path) << '\n';
    for (const auto& p : json["properties"].items()) {
      out << "    " << p.key() << " = " << shown(p.value()) << '\n';
    }
  }
  out << "Dry run: " << writes.size() << (writes.size() == 1 ? " write" : " writes")
      << " would be sent; nothing was sent.\n";
}

}  // namespace policyctl
