/*
 * Decorates a CIM client handle so that each operation is recorded, can be made to fail at a
 * chosen call number, and is otherwise forwarded unchanged. Every operation takes the same path:
 * fill a RecordedCall, pass it to record, call failIfDue, forward to the inner handle, then call
 * failIfDue again. Enumerations and association traversals are buffered in a Collector, so a
 * failure after forwarding hides results the inner handle did produce. The text helpers turn calls
 * and stored instances into stable lines that tests can compare, through describe and snapshot.
 */
#include "RecordingHandle.h"

#include <algorithm>
#include <cstdio>

namespace vela_test {

namespace {

// Makes control bytes visible and keeps the quotes unambiguous: a tab becomes \x09 and a quote
// inside the text gets a backslash. Bytes from 0x80 up pass through unchanged, so UTF-8 text stays
// readable.
std::string quoted(const cim::String& s) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and pass
  // the c < 0x20 test.
  for (unsigned char c : s.toStdString()) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Declared ahead because valueText and instanceText call each other: an embedded instance is a
// value that has properties of its own.
std::string instanceText(const cim::CIMInstance& instance, bool withTypes);

// A value as text: strings quoted and escaped, so that every byte shows;
// arrays bracketed; references as their path; embedded instances as
// Class{...}.
std::string valueText(const cim::CIMValue& v, bool withTypes) {
  // Tested before the type is looked at, so a null array also reads NULL, which keeps it apart
  // from an empty array, written [].
  if (v.isNull()) return "NULL";
  if (!v.isArray()) {
    switch (v.getType()) {
      case cim::CIMDataType::STRING:
        return quoted(v.toString());
      case cim::CIMDataType::EMBEDDEDINSTANCE:
        return instanceText(v.toCIMInstance(), withTypes);
      default:
        return v.toString().toStdString();
    }
  }
  std::string out = "[";
  // A size above 1 means something already follows the opening bracket. This holds even for empty
  // strings, since quoted returns at least two quote marks: two empty strings give ["",""].
  auto append = [&](const std::string& element) {
    if (out.size() > 1) out += ",";
    out += element;
  };
  switch (v.getType()) {
    case cim::CIMDataType::STRING: {
      cim::StringArray items;
      v.get(items);
      for (const cim::String& s : items) append(quoted(s));
      break;
    }
    case cim::CIMDataType::EMBEDDEDINSTANCE: {
      cim::Array<cim::CIMInstance> items;
      v.get(items);
      for (const cim::CIMInstance& i : items) append(instanceText(i, withTypes));
      break;
    }
    case cim::CIMDataType::REFERENCE: {
      cim::Array<cim::CIMObjectPath> items;
      v.get(items);
      for (const cim::CIMObjectPath& p : items) append(p.toString().toStdString());
      break;
    }
    // The other array types are not split up: the library's text for the whole array goes between
    // the brackets as a single element.
    default:
      append(v.toString().toStdString());
  }
  return out + "]";
}

// Gives Name="x" without types. With them, the type follows the name after a colon, with [] added
// for an array, so a changed type shows even where the value's text is the same.
std::string propertyText(const cim::CIMProperty& p, bool withTypes) {
  std::string out = p.getName().toString().toStdString();
  if (withTypes) {
    out += ":" + p.getDataType().toString().toStdString();
    if (p.getDataType().isArrayType()) out += "[]";
  }
  return out + "=" + valueText(p.getValue(), withTypes);
}

// Gives Class{A="x",B=NULL}, with the properties in the order the instance returns them.
std::string instanceText(const cim::CIMInstance& instance, bool withTypes) {
  std::string out = instance.getClassName().toStdString() + "{";
  bool first = true;
  for (const cim::CIMProperty& p : instance.getProperties()) {
    if (!first) out += ",";
    first = false;
    out += propertyText(p, withTypes);
  }
  return out + "}";
}

std::string pathText(const cim::CIMObjectPath& path, const cim::String& ns) {
  if (path.isNull()) return "(null path)";
  // Works on a copy, so the caller's path keeps its own namespace. Filling in ns only when the
  // path has none makes a bare path and a qualified one to the same object read alike.
  cim::CIMObjectPath shown = path;
  if (shown.getNameSpace().empty()) shown.setNameSpace(ns);
  return shown.toString().toStdString();
}

// A negative value stands for a flag that was not set and gives no text, so describe can append
// all four flags whatever the operation. A value of 1 for "deep" gives " deep=1".
std::string flag(const char* name, int value) {
  return value < 0 ? std::string() : std::string(" ") + name + "=" + std::to_string(value);
}

}  // namespace

// Chooses the layout by comparing operation with the strings that the recording methods store, so
// a renamed or new operation must be changed in both places. A name not listed here falls to the
// last branch, which prints namespace and class name; the two enumerations of instances and
// instance names use it.
std::string RecordedCall::describe() const {
  std::string out = operation;
  if (operation == "getInstance" || operation == "deleteInstance") {
    out += " " + pathText(path, nameSpace);
  } else if (operation == "modifyInstance") {
    out += " " + pathText(path, nameSpace) + " " + instanceText(instance, false);
  } else if (operation == "references" || operation == "referenceNames" ||
             operation == "associators" || operation == "associatorNames") {
    out += " " + pathText(path, nameSpace) + " ac=" + assocClass.toStdString() +
           " rc=" + resultClass.toStdString() + " role=" + role.toStdString() +
           " rr=" + resultRole.toStdString();
  } else if (operation == "createInstance") {
    out += " " + nameSpace.toStdString() + " " + instanceText(instance, false);
  } else {
    out += " " + nameSpace.toStdString() + " " + className.toStdString();
  }
  out += flag("deep", deep) + flag("lo", localOnly) + flag("iq", includeQualifiers) +
         flag("ico", includeClassOrigin);
  // These operations take no property list, so none is printed for them. For the rest, pl=none
  // means a null pointer was passed and pl=[] an empty list, two different requests; {"A", "B"}
  // gives pl=[A,B].
  if (operation != "createInstance" && operation != "deleteInstance" &&
      operation != "enumInstanceNames" && operation != "referenceNames" &&
      operation != "associatorNames") {
    if (!hasPropertyList) {
      out += " pl=none";
    } else {
      out += " pl=[";
      for (std::size_t i = 0; i < propertyList.size(); ++i) {
        out += (i ? "," : "") + propertyList[i].toStdString();
      }
      out += "]";
    }
  }
  return out;
}

RecordingHandle::RecordingHandle(std::shared_ptr<cim::CIMClientHandle> inner)
    : m_inner(std::move(inner)) {}

// Arms one failure, replacing any earlier one. With n = 3 and afterForwarding true, calls 1 and 2
// pass, call 3 reaches the inner handle and then runs thrower, and call 4 passes again. If thrower
// returns without throwing, the operation simply goes on.
void RecordingHandle::failAt(std::size_t n, std::function<void()> thrower, bool afterForwarding) {
  m_failAt = n;
  m_thrower = std::move(thrower);
  m_failAfterForwarding = afterForwarding;
}

void RecordingHandle::failNever() {
  m_failAt = 0;
  m_thrower = nullptr;
}

// Stores the call before anything is forwarded, so a call that fails is in the list too. The count
// goes up before the comparison, which makes the first call number 1 and leaves 0 free to mean
// that no failure is armed.
bool RecordingHandle::record(RecordedCall call) {
  m_calls.push_back(std::move(call));
  ++m_callCount;
  return m_failAt != 0 && m_callCount == m_failAt;
}

// Each operation calls this twice with the same failing value, once before forwarding and once
// after. At most one of the two matches m_failAfterForwarding, so thrower runs at most once per
// operation.
void RecordingHandle::failIfDue(bool failing, bool afterForwarding) const {
  if (failing && afterForwarding == m_failAfterForwarding && m_thrower) m_thrower();
}

namespace {

// Copies the list, because the pointer belongs to the caller and may not outlive the call. The
// separate flag keeps a null pointer distinct from an empty list.
void setPropertyList(RecordedCall& call, const cim::StringArray* propertyList) {
  call.hasPropertyList = propertyList != nullptr;
  if (propertyList) call.propertyList = *propertyList;
}

// Collects an enumeration's results so that a lost reply can drop them.
template <class T>
class Collector : public cim::ResultHandlerIFC<T> {
 public:
  std::vector<T> items;

 protected:
  void doHandle(const T& x) override { items.push_back(x); }
};

}  // namespace

cim::CIMObjectPath RecordingHandle::createInstance(const cim::String& ns,
                                                   const cim::CIMInstance& instance) {
  RecordedCall call;
  call.operation = "createInstance";
  call.nameSpace = ns;
  call.className = instance.getClassName();
  call.instance = instance;
  // The call is moved away here, so every field has to be filled in before this line.
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  cim::CIMObjectPath path = m_inner->createInstance(ns, instance);
  // Throwing at this point leaves the new instance in the store while the caller never gets its
  // path, like a reply lost on the way back.
  failIfDue(failing, true);
  return path;
}

cim::CIMInstance RecordingHandle::getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                                              cim::ELocalOnlyFlag localOnly,
                                              cim::EIncludeQualifiersFlag includeQualifiers,
                                              cim::EIncludeClassOriginFlag includeClassOrigin,
                                              const cim::StringArray* propertyList) {
  RecordedCall call;
  call.operation = "getInstance";
  call.nameSpace = ns;
  // A null path has no class name to ask for. The call is still recorded and forwarded, so the
  // inner handle decides how to answer it.
  if (path) call.className = path.getClassName();
  call.path = path;
  call.localOnly = localOnly;
  call.includeQualifiers = includeQualifiers;
  call.includeClassOrigin = includeClassOrigin;
  setPropertyList(call, propertyList);
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  cim::CIMInstance instance = m_inner->getInstance(ns, path, localOnly, includeQualifiers,
                                                   includeClassOrigin, propertyList);
  failIfDue(failing, true);
  return instance;
}

void RecordingHandle::modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                                     cim::EIncludeQualifiersFlag includeQualifiers,
                                     const cim::StringArray* propertyList) {
  RecordedCall call;
  call.operation = "modifyInstance";
  call.nameSpace = ns;
  call.className = instance.getClassName();
  // The operation has no path argument; the target is the path carried by the instance itself, and
  // describe prints it from here.
  call.path = instance.getPath();
  call.instance = instance;
  call.includeQualifiers = includeQualifiers;
  setPropertyList(call, propertyList);
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  m_inner->modifyInstance(ns, instance, includeQualifiers, propertyList);
  failIfDue(failing, true);
}

void RecordingHandle::deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) {
  RecordedCall call;
  call.operation = "deleteInstance";
  call.nameSpace = ns;
  if (path) call.className = path.getClassName();
  call.path = path;
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  m_inner->deleteInstance(ns, path);
  // A failure here comes after the deletion has been carried out, so a caller that retries may
  // find the instance already gone.
  failIfDue(failing, true);
}

void RecordingHandle::enumInstanceNames(const cim::String& ns, const cim::CIMName& className,
                                        cim::CIMObjectPathResultHandlerIFC& result) {
  RecordedCall call;
  call.operation = "enumInstanceNames";
  call.nameSpace = ns;
  call.className = className.toString();
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  Collector<cim::CIMObjectPath> collected;
  m_inner->enumInstanceNames(ns, className, collected);
  failIfDue(failing, true);
  // The caller's handler is reached only after the inner enumeration has finished and the second
  // failure check has passed. It therefore gets the full set or, if either throws, nothing at all.
  for (const cim::CIMObjectPath& p : collected.items) result.handle(p);
}

void RecordingHandle::enumInstances(const cim::String& ns, const cim::CIMName& className,
                                    cim::CIMInstanceResultHandlerIFC& result, cim::EDeepFlag deep,
                                    cim::ELocalOnlyFlag localOnly,
                                    cim::EIncludeQualifiersFlag includeQualifiers,
                                    cim::EIncludeClassOriginFlag includeClassOrigin,
                                    const cim::StringArray* propertyList) {
  RecordedCall call;
  call.operation = "enumInstances";
  call.nameSpace = ns;
  call.className = className.toString();
  call.deep = deep;
  call.localOnly = localOnly;
  call.includeQualifiers = includeQualifiers;
  call.includeClassOrigin = includeClassOrigin;
  setPropertyList(call, propertyList);
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  Collector<cim::CIMInstance> collected;
  m_inner->enumInstances(ns, className, collected, deep, localOnly, includeQualifiers,
                         includeClassOrigin, propertyList);
  failIfDue(failing, true);
  for (const cim::CIMInstance& i : collected.items) result.handle(i);
}

// Gives one line per instance, its path followed by its typed properties, so two states of a store
// can be compared with ==. Sorting removes the effect of class order and enumeration order, but
// properties within a line stay in the order received. A class named twice in classes contributes
// its lines twice.
std::vector<std::string> snapshot(cim::CIMClient& client, const std::vector<std::string>& classes) {
  std::vector<std::string> lines;
  for (const std::string& className : classes) {
    cim::CIMInstanceEnumeration instances =
        client.enumInstancesE(cim::CIMName(className.c_str()), cim::E_SHALLOW);
    while (instances.hasMoreElements()) {
      cim::CIMInstance instance = instances.nextElement();
      std::string line = pathText(instance.getPath(), client.getNameSpace()) + " =>";
      for (const cim::CIMProperty& p : instance.getProperties()) {
        line += " " + propertyText(p, true);
      }
      lines.push_back(line);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Shared body of the four association operations. The caller describes the call and supplies
// forward, which runs the inner operation into the handler it is given. That handler is the local
// Collector, not result, so a failure or an exception from the inner handle delivers nothing.
template <class T, class Forward>
void RecordingHandle::traversal(RecordedCall call, cim::ResultHandlerIFC<T>& result,
                                Forward forward) {
  if (call.path) call.className = call.path.getClassName();
  const bool failing = record(std::move(call));
  failIfDue(failing, false);
  Collector<T> collected;
  forward(collected);
  failIfDue(failing, true);
  for (const T& item : collected.items) result.handle(item);
}

namespace {

// Fills the fields common to all four traversals and leaves the object flags and property list
// untouched, as the two operations that return only names have none.
RecordedCall traversalCall(const char* operation, const cim::String& ns,
                           const cim::CIMObjectPath& path, const cim::CIMName& assocClass,
                           const cim::CIMName& resultClass, const cim::String& role,
                           const cim::String& resultRole) {
  RecordedCall call;
  call.operation = operation;
  call.nameSpace = ns;
  call.path = path;
  call.assocClass = assocClass.toString();
  call.resultClass = resultClass.toString();
  call.role = role;
  call.resultRole = resultRole;
  return call;
}

// Changes the call in place and returns the same object, so it can be used directly as an
// argument. It needs a named variable, which is why associators and references keep a local call.
RecordedCall& withObjectFlags(RecordedCall& call, cim::EIncludeQualifiersFlag includeQualifiers,
                              cim::EIncludeClassOriginFlag includeClassOrigin,
                              const cim::StringArray* propertyList) {
  call.includeQualifiers = includeQualifiers;
  call.includeClassOrigin = includeClassOrigin;
  setPropertyList(call, propertyList);
  return call;
}

}  // namespace

void RecordingHandle::associators(const cim::String& ns, const cim::CIMObjectPath& path,
                                  cim::CIMInstanceResultHandlerIFC& result,
                                  const cim::CIMName& assocClass, const cim::CIMName& resultClass,
                                  const cim::String& role, const cim::String& resultRole,
                                  cim::EIncludeQualifiersFlag includeQualifiers,
                                  cim::EIncludeClassOriginFlag includeClassOrigin,
                                  const cim::StringArray* propertyList) {
  RecordedCall call =
      traversalCall("associators", ns, path, assocClass, resultClass, role, resultRole);
  // traversal takes its call by value, so it records a copy of the local one.
  traversal(withObjectFlags(call, includeQualifiers, includeClassOrigin, propertyList), result,
            [&](cim::CIMInstanceResultHandlerIFC& into) {
              m_inner->associators(ns, path, into, assocClass, resultClass, role, resultRole,
                                   includeQualifiers, includeClassOrigin, propertyList);
            });
}

void RecordingHandle::associatorNames(const cim::String& ns, const cim::CIMObjectPath& path,
                                      cim::CIMObjectPathResultHandlerIFC& result,
                                      const cim::CIMName& assocClass,
                                      const cim::CIMName& resultClass, const cim::String& role,
                                      const cim::String& resultRole) {
  traversal(traversalCall("associatorNames", ns, path, assocClass, resultClass, role, resultRole),
            result, [&](cim::CIMObjectPathResultHandlerIFC& into) {
              m_inner->associatorNames(ns, path, into, assocClass, resultClass, role, resultRole);
            });
}

void RecordingHandle::references(const cim::String& ns, const cim::CIMObjectPath& path,
                                 cim::CIMInstanceResultHandlerIFC& result,
                                 const cim::CIMName& resultClass, const cim::String& role,
                                 cim::EIncludeQualifiersFlag includeQualifiers,
                                 cim::EIncludeClassOriginFlag includeClassOrigin,
                                 const cim::StringArray* propertyList) {
  // This operation has neither an association class nor a result role, so empty values fill those
  // two fields.
  RecordedCall call =
      traversalCall("references", ns, path, cim::CIMName(), resultClass, role, cim::String());
  traversal(withObjectFlags(call, includeQualifiers, includeClassOrigin, propertyList), result,
            [&](cim::CIMInstanceResultHandlerIFC& into) {
              m_inner->references(ns, path, into, resultClass, role, includeQualifiers,
                                  includeClassOrigin, propertyList);
            });
}

void RecordingHandle::referenceNames(const cim::String& ns, const cim::CIMObjectPath& path,
                                     cim::CIMObjectPathResultHandlerIFC& result,
                                     const cim::CIMName& resultClass, const cim::String& role) {
  traversal(
      traversalCall("referenceNames", ns, path, cim::CIMName(), resultClass, role, cim::String()),
      result, [&](cim::CIMObjectPathResultHandlerIFC& into) {
        m_inner->referenceNames(ns, path, into, resultClass, role);
      });
}

}  // namespace vela_test
