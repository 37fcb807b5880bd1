// encodeRequest and encodeResponse: the CIM / MESSAGE envelope around the
// parameters and return value of each operation.

#include <string>

#include "xml/CIMXMLCodec.h"
#include "xml/Envelope.h"
#include "xml/InstanceEncoder.h"
#include "xml/PathEncoder.h"
#include "xml/XmlWriter.h"

namespace cim {
namespace xml {

namespace {

// <IPARAMVALUE NAME=..> around what `body` writes.
template <class Body>
void parameter(XmlWriter& w, const char* name, Body body) {
  // The start tag has to be ended before `body` runs, because `body` writes child elements. It
  // runs before this function returns, so the callers' lambdas can capture by reference.
  w.open("IPARAMVALUE");
  w.attribute("NAME", name);
  w.endStartTag();
  body();
  w.close("IPARAMVALUE");
}

// A false flag is written out as FALSE rather than left off, so the receiver's default for a
// missing parameter does not come into play.
void flagParameter(XmlWriter& w, const char* name, bool value) {
  parameter(w, name, [&] { w.textElement("VALUE", value ? "TRUE" : "FALSE"); });
}

// Writes the parameter unconditionally, whereas classParameter leaves out an empty class name.
void classNameParameter(XmlWriter& w, const CIMName& className) {
  parameter(w, "ClassName", [&] {
    w.open("CLASSNAME");
    w.attribute("NAME", className.toString().toStdString());
    w.endEmpty();
  });
}

// No list and an empty list are different requests: without hasPropertyList the parameter is
// absent and properties are not filtered, while an empty list is sent as a VALUE.ARRAY without
// items and asks for none. That is why the flag is tested and not the list's size.
void propertyListParameter(XmlWriter& w, const OperationRequest& r) {
  if (!r.hasPropertyList) return;
  parameter(w, "PropertyList", [&] {
    w.start("VALUE.ARRAY");
    for (const String& name : r.propertyList) w.textElement("VALUE", name.toStdString());
    w.close("VALUE.ARRAY");
  });
}

// VALUE.NAMEDINSTANCE: the instance's path as INSTANCENAME, then the instance.
void writeNamedInstance(XmlWriter& w, const CIMInstance& instance) {
  // Tested before the element is started, so the error can name the class while nothing of this
  // instance has been written.
  if (instance.getPath().isNull()) {
    throw CIMXMLEncodeException("the instance of " + instance.getClassName().toStdString() +
                                " has no path to name it by");
  }
  w.start("VALUE.NAMEDINSTANCE");
  writeInstanceName(w, instance.getPath());
  writeInstance(w, instance);
  w.close("VALUE.NAMEDINSTANCE");
}

// For optional filters: an empty class name means no restriction, which is expressed by leaving
// the parameter out.
void classParameter(XmlWriter& w, const char* name, const CIMName& className) {
  if (className.empty()) return;
  parameter(w, name, [&] {
    w.open("CLASSNAME");
    w.attribute("NAME", className.toString().toStdString());
    w.endEmpty();
  });
}

// As in classParameter, an empty role sends no parameter, so it does not restrict the result.
void roleParameter(XmlWriter& w, const char* name, const String& role) {
  if (role.empty()) return;
  parameter(w, name, [&] { w.textElement("VALUE", role.toStdString()); });
}

// ObjectName: an instance as INSTANCENAME, a class (a path without keys)
// as CLASSNAME.
void objectNameParameter(XmlWriter& w, const CIMObjectPath& path) {
  // A null path has to be refused first, since the key test below would otherwise decide between
  // class and instance for a path that names neither.
  if (path.isNull()) throw CIMXMLEncodeException("the object of an association operation is null");
  parameter(w, "ObjectName", [&] {
    if (path.getKeys().empty()) {
      w.open("CLASSNAME");
      w.attribute("NAME", path.getClassName().toStdString());
      w.endEmpty();
    } else {
      writeInstanceName(w, path);
    }
  });
}

// The parameters of the four association operations, in the order of their
// DSP0200 signatures.
void writeAssociationParameters(XmlWriter& w, const OperationRequest& r) {
  // The two flags split the four operations: Associators sets both, AssociatorNames only
  // `associators`, References only `objects`, and ReferenceNames neither, so it sends at most
  // ObjectName, ResultClass and Role.
  const bool associators = r.op == Operation::Associators || r.op == Operation::AssociatorNames;
  const bool objects = r.op == Operation::Associators || r.op == Operation::References;
  objectNameParameter(w, r.path);
  if (associators) classParameter(w, "AssocClass", r.assocClass);
  classParameter(w, "ResultClass", r.resultClass);
  roleParameter(w, "Role", r.role);
  if (associators) roleParameter(w, "ResultRole", r.resultRole);
  // These parameters shape returned instances, so the operations that return only paths do not
  // send them.
  if (objects) {
    flagParameter(w, "IncludeQualifiers", r.includeQualifiers);
    flagParameter(w, "IncludeClassOrigin", r.includeClassOrigin);
    propertyListParameter(w, r);
  }
}

// An object of an association reply with its path (see encodeResponse).
void writeObjectWithPath(XmlWriter& w, const CIMInstance& instance) {
  // A namespace is required in both forms, and only the host is optional. A path in root/cimv2
  // without a host goes out as VALUE.OBJECTWITHLOCALPATH, and with one as VALUE.OBJECTWITHPATH.
  const CIMObjectPath& path = instance.getPath();
  if (path.isNull() || path.getNameSpace().empty()) {
    throw CIMXMLEncodeException("the instance of " + instance.getClassName().toStdString() +
                                " has no path with a namespace to return it by");
  }
  const char* element =
      path.getHost().empty() ? "VALUE.OBJECTWITHLOCALPATH" : "VALUE.OBJECTWITHPATH";
  w.start(element);
  writePathForm(w, path, false);
  writeInstance(w, instance);
  w.close(element);
}

// Stricter than writeObjectWithPath: OBJECTPATH has no local variant to fall back on, so a path
// without a host is an error.
void writeObjectPath(XmlWriter& w, const CIMObjectPath& path) {
  if (path.isNull() || path.getHost().empty()) {
    throw CIMXMLEncodeException("the returned path " + path.toString().toStdString() +
                                " names no host");
  }
  w.start("OBJECTPATH");
  // A path without keys is taken as a class, by the same test as in objectNameParameter.
  // writeObjectWithPath passes false because an instance follows its path.
  writePathForm(w, path, path.getKeys().empty());
  w.close("OBJECTPATH");
}

// Each case reads only the request fields its operation uses: DeleteInstance looks at `path`
// alone, and a property list set on it is ignored.
void writeParameters(XmlWriter& w, const OperationRequest& r) {
  switch (r.op) {
    case Operation::CreateInstance:
      parameter(w, "NewInstance", [&] { writeInstance(w, r.instance); });
      break;
    case Operation::GetInstance:
      parameter(w, "InstanceName", [&] { writeInstanceName(w, r.path); });
      flagParameter(w, "LocalOnly", r.localOnly);
      flagParameter(w, "IncludeQualifiers", r.includeQualifiers);
      flagParameter(w, "IncludeClassOrigin", r.includeClassOrigin);
      propertyListParameter(w, r);
      break;
    case Operation::ModifyInstance:
      // The target is named by the path inside the instance and not by `r.path`, so an instance
      // without a path throws. CreateInstance needs no path, as it writes the bare instance.
      parameter(w, "ModifiedInstance", [&] { writeNamedInstance(w, r.instance); });
      flagParameter(w, "IncludeQualifiers", r.includeQualifiers);
      propertyListParameter(w, r);
      break;
    case Operation::DeleteInstance:
      parameter(w, "InstanceName", [&] { writeInstanceName(w, r.path); });
      break;
    case Operation::EnumerateInstanceNames:
      classNameParameter(w, r.className);
      break;
    case Operation::EnumerateInstances:
      classNameParameter(w, r.className);
      flagParameter(w, "DeepInheritance", r.deepInheritance);
      flagParameter(w, "LocalOnly", r.localOnly);
      flagParameter(w, "IncludeQualifiers", r.includeQualifiers);
      flagParameter(w, "IncludeClassOrigin", r.includeClassOrigin);
      propertyListParameter(w, r);
      break;
    case Operation::References:
    case Operation::ReferenceNames:
    case Operation::Associators:
    case Operation::AssociatorNames:
      writeAssociationParameters(w, r);
      break;
  }
}

// Modify and delete return nothing, so they write no IRETURNVALUE at all. An enumeration that
// found nothing still writes the element, with no children.
void writeReturnValue(XmlWriter& w, const OperationResponse& r) {
  switch (r.op) {
    case Operation::CreateInstance:
      w.start("IRETURNVALUE");
      writeInstanceName(w, r.path);
      w.close("IRETURNVALUE");
      break;
    case Operation::GetInstance:
      w.start("IRETURNVALUE");
      writeInstance(w, r.instance);
      w.close("IRETURNVALUE");
      break;
    case Operation::ModifyInstance:
    case Operation::DeleteInstance:
      break;
    case Operation::EnumerateInstanceNames:
      w.start("IRETURNVALUE");
      for (const CIMObjectPath& p : r.paths) writeInstanceName(w, p);
      w.close("IRETURNVALUE");
      break;
    case Operation::EnumerateInstances:
      w.start("IRETURNVALUE");
      // One instance without a path throws and so fails the whole reply; it is not skipped.
      for (const CIMInstance& i : r.instances) writeNamedInstance(w, i);
      w.close("IRETURNVALUE");
      break;
    case Operation::References:
    case Operation::Associators:
      w.start("IRETURNVALUE");
      for (const CIMInstance& i : r.instances) writeObjectWithPath(w, i);
      w.close("IRETURNVALUE");
      break;
    case Operation::ReferenceNames:
    case Operation::AssociatorNames:
      w.start("IRETURNVALUE");
      for (const CIMObjectPath& p : r.paths) writeObjectPath(w, p);
      w.close("IRETURNVALUE");
      break;
  }
}

}  // namespace

// Elements are closed in the reverse order of their opening, and the namespace path goes before
// the parameters. If a parameter cannot be written, the exception leaves before finish(), and the
// partial text is dropped with the local writer.
std::string encodeRequest(const OperationRequest& request) {
  XmlWriter w;
  openEnvelope(w, request.messageId, "SIMPLEREQ");
  w.open("IMETHODCALL");
  w.attribute("NAME", operationName(request.op));
  w.endStartTag();
  writeLocalNamespacePath(w, request.nameSpace);
  writeParameters(w, request);
  w.close("IMETHODCALL");
  closeEnvelope(w, "SIMPLEREQ");
  return w.finish();
}

// Shares the envelope steps of encodeRequest, but gives the writer a starting size: a reply of
// 1000 paths and no instances asks for 1024 + 1024 * 1000 = 1025024 bytes.
std::string encodeResponse(const OperationResponse& response) {
  // Sized for what the reply holds (an enumerated instance with its path
  // takes about 2 KB, a path about 1 KB), so that a reply of thousands is
  // not copied over and over as its buffer doubles.
  XmlWriter w(1024 + 2048 * response.instances.size() + 1024 * response.paths.size());
  openEnvelope(w, response.messageId, "SIMPLERSP");
  w.open("IMETHODRESPONSE");
  w.attribute("NAME", operationName(response.op));
  w.endStartTag();
  // An error takes the place of the return value: instances or paths also set in the response are
  // not written, though they still count in the size above.
  if (response.isError) {
    w.open("ERROR");
    w.attribute("CODE", std::to_string(response.errorCode));
    // CODE is written for every error, DESCRIPTION only when there is text for it.
    if (!response.errorDescription.empty()) {
      w.attribute("DESCRIPTION", response.errorDescription.toStdString());
    }
    w.endEmpty();
  } else {
    writeReturnValue(w, response);
  }
  w.close("IMETHODRESPONSE");
  closeEnvelope(w, "SIMPLERSP");
  return w.finish();
}

}  // namespace xml
}  // namespace cim
