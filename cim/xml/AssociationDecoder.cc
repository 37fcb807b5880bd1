/*
 * Decodes the items of association replies from pugixml nodes into classes, instances and object
 * paths. decodeObjectWithPath splits an item into path and object, decodes the path first, and
 * lets its kind decide whether the object must be a CLASS or an INSTANCE. Classes go through
 * decodeClass, which hands each property and qualifier to a helper. Errors are reported through
 * ctx.fail, and the code after such a call relies on it not returning.
 */
#include "xml/AssociationDecoder.h"

#include <string>

#include "xml/InstanceDecoder.h"
#include "xml/Limits.h"
#include "xml/PathDecoder.h"
#include "xml/ValueDecoder.h"

namespace cim {
namespace xml {

namespace {

// The two children of an object-with-path element.
std::pair<pugi::xml_node, pugi::xml_node> pathAndObject(pugi::xml_node item,
                                                        const DecodeContext& ctx) {
  pugi::xml_node path;
  pugi::xml_node object;
  ctx.forEachChildElement(item, [&](pugi::xml_node c) {
    // Position alone decides the roles: the first child is the path, the second the object, and a
    // third is an error. Element names are left for the caller to check.
    if (!path) {
      path = c;
    } else if (!object) {
      object = c;
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in " + item.name());
    }
  });
  if (!object) ctx.fail(item, std::string(item.name()) + " lacks a path or an object");
  return {path, object};
}

CIMPropertyDecl decodePropertyDecl(pugi::xml_node p, const DecodeContext& ctx) {
  const char* name = ctx.requireAttribute(p, "NAME");
  // This form is handled before TYPE is required, because its type is implied by the element name.
  // REFERENCECLASS is optional, and without it no reference class is set.
  if (named(p, "PROPERTY.REFERENCE")) {
    CIMPropertyDecl decl{CIMName(name), CIMDataType(CIMDataType::REFERENCE)};
    if (const char* refClass = ctx.attribute(p, "REFERENCECLASS")) {
      decl.setReferenceClass(CIMName(refClass));
    }
    return decl;
  }
  const char* type = ctx.requireAttribute(p, "TYPE");
  const bool isArray = named(p, "PROPERTY.ARRAY");
  // An array of references is recognised here, before decodeTypeName is asked about the remaining
  // type names.
  if (isArray && DecodeContext::isNamed(type, "reference")) {
    return CIMPropertyDecl{CIMName(name), CIMDataType(CIMDataType::REFERENCE, true)};
  }
  return CIMPropertyDecl{CIMName(name), CIMDataType(decodeTypeName(p, type, ctx), isArray)};
}

CIMQualifier decodeQualifier(pugi::xml_node q, const DecodeContext& ctx) {
  const char* name = ctx.requireAttribute(q, "NAME");
  const char* type = ctx.requireAttribute(q, "TYPE");
  const CIMDataType::Type t = decodeTypeName(q, type, ctx);
  // A qualifier without a VALUE or VALUE.ARRAY child keeps this null value. Otherwise the text is
  // read as the type the TYPE attribute names.
  CIMValue value(CIMNULL);
  ctx.forEachChildElement(q, [&](pugi::xml_node c) {
    if (named(c, "VALUE")) {
      value = decodeValue(c, t, Embedding::kNone, ctx);
    } else if (named(c, "VALUE.ARRAY")) {
      value = decodeValueArray(c, t, Embedding::kNone, ctx);
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in QUALIFIER");
    }
  });
  return CIMQualifier(CIMName(name), value);
}

}  // namespace

CIMClass decodeClass(pugi::xml_node cls, const DecodeContext& ctx) {
  ctx.expect(cls, "CLASS");
  // Checked before descending into the children, so the depth limit applies to the class element
  // itself.
  ctx.checkDepth(cls);
  const char* name = ctx.requireAttribute(cls, "NAME");
  const char* superClass = ctx.attribute(cls, "SUPERCLASS");
  // A missing SUPERCLASS becomes an empty name, which stands for a root class.
  CIMClass result(CIMName(name), CIMName(superClass ? superClass : ""));
  ctx.forEachChildElement(cls, [&](pugi::xml_node c) {
    if (named(c, "PROPERTY") || named(c, "PROPERTY.ARRAY") || named(c, "PROPERTY.REFERENCE")) {
      result.addProperty(decodePropertyDecl(c, ctx));
    } else if (named(c, "QUALIFIER")) {
      // METHOD elements are passed over silently; any element not named in these branches is an
      // error.
      result.addQualifier(decodeQualifier(c, ctx));
    } else if (!named(c, "METHOD")) {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in CLASS");
    }
  });
  return result;
}

void decodeObjectWithPath(pugi::xml_node item, OperationResponse& r, const DecodeContext& ctx) {
  const bool full = named(item, "VALUE.OBJECTWITHPATH");
  if (!full && !named(item, "VALUE.OBJECTWITHLOCALPATH")) {
    ctx.fail(item, std::string("expected VALUE.OBJECTWITHPATH, found ") + item.name() + " in " +
                       operationName(r.op) + "'s return value");
  }
  const auto parts = pathAndObject(item, ctx);
  const pugi::xml_node pathNode = parts.first;
  // The path form must agree with the wrapper: a LOCALINSTANCEPATH inside VALUE.OBJECTWITHPATH is
  // refused, as is an INSTANCEPATH inside VALUE.OBJECTWITHLOCALPATH.
  const bool pathAllowed =
      full ? named(pathNode, "INSTANCEPATH") || named(pathNode, "CLASSPATH")
           : named(pathNode, "LOCALINSTANCEPATH") || named(pathNode, "LOCALCLASSPATH");
  if (!pathAllowed) {
    ctx.fail(pathNode, std::string("unexpected path ") + pathNode.name() + " in " + item.name());
  }
  bool isClass = false;
  // decodePathForm also reports through isClass which kind of path it read, and that selects the
  // branch below.
  CIMObjectPath path = decodePathForm(pathNode, isClass, ctx);
  if (isClass) {
    ctx.expect(parts.second, "CLASS");
    CIMClass cls = decodeClass(parts.second, ctx);
    // The names are compared while `path` is still intact; it is moved from further down.
    if (!(cls.getName() == path.getClassCIMName())) {
      ctx.fail(parts.second, "the class " + cls.getName().toString().toStdString() +
                                 " under the path of class " + path.getClassName().toStdString());
    }
    // The two arrays grow together, so classes[i] belongs to classPaths[i]. Nothing is added to
    // `r` until the item has passed its checks.
    r.classes.push_back(std::move(cls));
    r.classPaths.push_back(std::move(path));
    return;
  }
  ctx.expect(parts.second, "INSTANCE");
  CIMInstance instance = decodeInstance(parts.second, ctx);
  if (!(instance.getClassCIMName() == path.getClassCIMName())) {
    ctx.fail(parts.second, "an instance of " + instance.getClassName().toStdString() +
                               " under the path of class " + path.getClassName().toStdString());
  }
  // The path is attached before the instance is moved into the result, so each returned instance
  // carries its own path.
  instance.setPath(std::move(path));
  r.instances.push_back(std::move(instance));
}

CIMObjectPath decodeObjectPath(pugi::xml_node item, const DecodeContext& ctx) {
  if (!named(item, "OBJECTPATH")) {
    ctx.fail(item, std::string("expected OBJECTPATH, found ") + item.name());
  }
  const pugi::xml_node form = ctx.onlyChildElement(item);
  // decodeObjectWithPath also passes local path forms to decodePathForm, so they have to be
  // refused here, where only the full forms are allowed.
  if (!named(form, "INSTANCEPATH") && !named(form, "CLASSPATH")) {
    ctx.fail(form, std::string("expected INSTANCEPATH or CLASSPATH, found ") + form.name() +
                       " in OBJECTPATH");
  }
  // decodePathForm needs this output, but the caller gets only the path; a class path is
  // recognised by having no keys.
  bool isClass = false;
  return decodePathForm(form, isClass, ctx);
}

}  // namespace xml
}  // namespace cim
