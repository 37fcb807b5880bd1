/*
 * Builds CIMObjectPath values from the path elements of CIM-XML. decodePathForm chooses by element
 * name; the wrapped forms are split into a namespace part and a name part, the name is decoded
 * first, and namespace and host are then set on the resulting path. A key may hold a
 * VALUE.REFERENCE, which leads back through decodeValueReference and decodePathForm to
 * decodeInstanceName, so the decoding is recursive and these three check the depth. Errors go to
 * ctx.fail, which must not return: several functions end with it instead of a return statement.
 */
#include "xml/PathDecoder.h"

#include <string>
#include <string_view>
#include <utility>

#include "vela/cim/Exception.h"
#include "xml/Limits.h"
#include "xml/NumberText.h"
#include "xml/ValueDecoder.h"

namespace cim {
namespace xml {

namespace {

// A KEYVALUE's value, shared through `shared` (the key name's cache entry,
// or null) as decodeSharedScalar does.
CIMValue decodeKeyValue(pugi::xml_node keyValue, NameCache::Entry* shared,
                        const DecodeContext& ctx) {
  std::string_view attributes[2];
  ctx.readAttributes(keyValue, attributes, "VALUETYPE", "TYPE");
  // A null data(), not an empty text, marks a missing attribute; only then does the default apply.
  const std::string_view valueType = attributes[0].data() ? attributes[0] : "string";
  const std::string_view typeAttr = attributes[1];
  std::string scratch;
  const std::string_view text = ctx.leafText(keyValue, scratch);

  if (typeAttr.data()) {
    const CIMDataType::Type type = decodeTypeName(keyValue, typeAttr, ctx);
    // TYPE alone decides the type of the result, and VALUETYPE only has to agree with it.
    // "numeric" with uint8 passes and "string" with boolean fails; an unknown VALUETYPE fits
    // nothing, so it fails here as well.
    const bool fits = valueType == "numeric"   ? CIMDataType(type).isNumericType()
                      : valueType == "boolean" ? type == CIMDataType::BOOLEAN
                      : valueType == "string"
                          ? (type == CIMDataType::STRING || type == CIMDataType::CHAR16 ||
                             type == CIMDataType::DATETIME)
                          : false;
    if (!fits) {
      ctx.fail(keyValue,
               "TYPE " + quoted(typeAttr) + " does not fit VALUETYPE " + quoted(valueType));
    }
    return decodeSharedScalar(shared, keyValue, type, text, ctx);
  }
  if (valueType == "string") {
    return decodeSharedScalar(shared, keyValue, CIMDataType::STRING, text, ctx);
  }
  if (valueType == "boolean") {
    return decodeSharedScalar(shared, keyValue, CIMDataType::BOOLEAN, text, ctx);
  }
  if (valueType != "numeric") ctx.fail(keyValue, "unknown VALUETYPE " + quoted(valueType));

  // A numeric key without TYPE: the wire says only "a number".
  const std::string_view digits = DecodeContext::trimBlank(text);
  // The trimming matters because isIntegerText refuses blanks. " 5 " goes on as an untyped number,
  // while "5.0" and "1e3" do not have the shape of an integer and become real64.
  if (!isIntegerText(digits)) return decodeScalar(keyValue, CIMDataType::REAL64, digits, ctx);
  try {
    return CIMValue::untypedNumeric(String(digits.data(), digits.size()));
  } catch (const ValueCastException&) {
    // The digits had the right shape but gave no value, so the cast error is turned into a
    // decoding failure that points at the element.
    ctx.fail(keyValue, "numeric key value " + quoted(text) + " is out of range");
  }
}

CIMProperty decodeKeyBinding(pugi::xml_node keyBinding, const DecodeContext& ctx) {
  const std::string_view nameText = ctx.requireAttributeView(keyBinding, "NAME");
  // The entry is null when the cache cannot take the name, and the name is then built on its own
  // from the characters up to the terminating NUL. The name is copied out at once because an entry
  // is valid only until the next lookup: the keys of a nested VALUE.REFERENCE make such lookups,
  // and `shared` is not used after them.
  NameCache::Entry* shared = ctx.nameEntry(nameText);
  CIMName name = shared ? shared->name : CIMName(nameText.data());
  const pugi::xml_node inner = ctx.onlyChildElement(keyBinding);
  CIMValue value(CIMNULL);
  if (named(inner, "KEYVALUE")) {
    value = decodeKeyValue(inner, shared, ctx);
  } else if (named(inner, "VALUE.REFERENCE")) {
    value = CIMValue(decodeValueReference(inner, ctx));
  } else {
    ctx.fail(inner, std::string("expected KEYVALUE or VALUE.REFERENCE, found ") + inner.name());
  }
  return CIMProperty(std::move(name), std::move(value));
}

// NAMESPACEPATH: HOST then LOCALNAMESPACEPATH.
void decodeNamespacePath(pugi::xml_node namespacePath, CIMObjectPath& path,
                         const DecodeContext& ctx) {
  ctx.expect(namespacePath, "NAMESPACEPATH");
  pugi::xml_node host;
  pugi::xml_node local;
  ctx.forEachChildElement(namespacePath, [&](pugi::xml_node c) {
    // The still empty nodes record how far the sequence has come, so order is enforced: the first
    // child must be HOST, the second LOCALNAMESPACEPATH, and a third fails.
    if (!host) {
      ctx.expect(c, "HOST");
      host = c;
    } else if (!local) {
      ctx.expect(c, "LOCALNAMESPACEPATH");
      local = c;
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in NAMESPACEPATH");
    }
  });
  // `local` is filled only after `host`, so this one test covers both.
  if (!local) ctx.fail(namespacePath, "NAMESPACEPATH lacks HOST or LOCALNAMESPACEPATH");
  std::string scratch;
  const std::string_view hostName = ctx.leafText(host, scratch);
  path.setHost(String(hostName.data(), hostName.size()));
  path.setNameSpace(decodeLocalNamespacePath(local, ctx));
}

// The two children of INSTANCEPATH / LOCALINSTANCEPATH (CLASSPATH /
// LOCALCLASSPATH): a namespace part named `first`, then `second`
// (INSTANCENAME or CLASSNAME).
std::pair<pugi::xml_node, pugi::xml_node> twoParts(pugi::xml_node node, const char* first,
                                                   const char* second, const DecodeContext& ctx) {
  // Works by position, as decodeNamespacePath does. For a LOCALINSTANCEPATH the result is the
  // LOCALNAMESPACEPATH node and then the INSTANCENAME node; neither is empty on return.
  pugi::xml_node a;
  pugi::xml_node b;
  ctx.forEachChildElement(node, [&](pugi::xml_node c) {
    if (!a) {
      ctx.expect(c, first);
      a = c;
    } else if (!b) {
      ctx.expect(c, second);
      b = c;
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in " + node.name());
    }
  });
  if (!b) ctx.fail(node, std::string(node.name()) + " lacks " + first + " or " + second);
  return {a, b};
}

// <CLASSNAME NAME>: a path without keys.
CIMObjectPath decodeClassName(pugi::xml_node className, const DecodeContext& ctx) {
  ctx.expect(className, "CLASSNAME");
  const char* name = ctx.requireAttribute(className, "NAME");
  if (!*name) ctx.fail(className, "a CLASSNAME without a name");
  // A CLASSNAME carries everything in its attribute, so a child element, for instance a
  // KEYBINDING, is an error and is not skipped.
  if (const pugi::xml_node c = ctx.optionalChildElement(className)) {
    ctx.fail(c, std::string("unexpected element ") + c.name() + " in CLASSNAME");
  }
  return CIMObjectPath(CIMName(name));
}

}  // namespace

CIMObjectPath decodeInstanceName(pugi::xml_node instanceName, const DecodeContext& ctx) {
  ctx.expect(instanceName, "INSTANCENAME");
  // INSTANCENAME, KEYBINDING and VALUE.REFERENCE can nest in a cycle, so the depth is checked
  // before the keys are read.
  ctx.checkDepth(instanceName);
  const char* className = ctx.requireAttribute(instanceName, "CLASSNAME");
  CIMPropertyArray keys;
  // Each child yields at most one key, so the child count is enough room for them all.
  keys.reserve(DecodeContext::childCount(instanceName));
  ctx.forEachChildElement(instanceName, [&](pugi::xml_node c) {
    if (!named(c, "KEYBINDING")) {
      // A KEYVALUE or VALUE.REFERENCE directly under INSTANCENAME is a key without a name. It gets
      // its own message, apart from the one for elements that do not belong here at all.
      if (named(c, "KEYVALUE") || named(c, "VALUE.REFERENCE")) {
        ctx.fail(c, "a key value without a key name, which this client cannot represent");
      }
      ctx.fail(c, std::string("expected KEYBINDING, found ") + c.name());
    }
    keys.push_back(decodeKeyBinding(c, ctx));
  });
  return CIMObjectPath(ctx.name(className), std::move(keys));
}

CIMObjectPath decodeReturnedInstanceName(pugi::xml_node instanceName, const DecodeContext& ctx) {
  return withClientNamespace(decodeInstanceName(instanceName, ctx), ctx);
}

namespace {

// LOCALINSTANCEPATH / LOCALCLASSPATH (`local`) or INSTANCEPATH / CLASSPATH:
// the namespace part, then the name `nameElement` read by `decodeName`.
template <class DecodeName>
CIMObjectPath decodeWrapped(pugi::xml_node form, bool local, const char* nameElement,
                            DecodeName decodeName, const DecodeContext& ctx) {
  const auto parts =
      twoParts(form, local ? "LOCALNAMESPACEPATH" : "NAMESPACEPATH", nameElement, ctx);
  // The name part gives a path with neither namespace nor host, and the wrapper's values are then
  // set on it. The local form sets only the namespace; decodeNamespacePath sets both.
  CIMObjectPath path = decodeName(parts.second, ctx);
  if (local) {
    path.setNameSpace(decodeLocalNamespacePath(parts.first, ctx));
  } else {
    decodeNamespacePath(parts.first, path, ctx);
  }
  return withClientNamespace(std::move(path), ctx);
}

}  // namespace

CIMObjectPath decodePathForm(pugi::xml_node form, bool& isClass, const DecodeContext& ctx) {
  ctx.checkDepth(form);
  isClass = false;
  if (named(form, "INSTANCENAME")) {
    return withClientNamespace(decodeInstanceName(form, ctx), ctx);
  }
  if (named(form, "LOCALINSTANCEPATH") || named(form, "INSTANCEPATH")) {
    return decodeWrapped(form, named(form, "LOCALINSTANCEPATH"), "INSTANCENAME", decodeInstanceName,
                         ctx);
  }
  // From here on only class forms are left. An element that is no path at all fails below, so
  // `isClass` means something only when the function returns.
  isClass = true;
  if (named(form, "CLASSNAME")) return withClientNamespace(decodeClassName(form, ctx), ctx);
  if (named(form, "LOCALCLASSPATH") || named(form, "CLASSPATH")) {
    return decodeWrapped(form, named(form, "LOCALCLASSPATH"), "CLASSNAME", decodeClassName, ctx);
  }
  ctx.fail(form, std::string("expected an instance or class path, found ") + form.name());
}

CIMObjectPath decodeValueReference(pugi::xml_node valueReference, const DecodeContext& ctx) {
  ctx.expect(valueReference, "VALUE.REFERENCE");
  ctx.checkDepth(valueReference);
  const pugi::xml_node form = ctx.onlyChildElement(valueReference);
  // decodePathForm would accept these three forms, so class references have to be refused before
  // it is called. For the same reason `isClass` below needs no look afterwards: it can only come
  // back false.
  if (named(form, "CLASSNAME") || named(form, "LOCALCLASSPATH") || named(form, "CLASSPATH")) {
    ctx.fail(form, "a reference to a class, which this client cannot represent");
  }
  if (!named(form, "INSTANCENAME") && !named(form, "LOCALINSTANCEPATH") &&
      !named(form, "INSTANCEPATH")) {
    ctx.fail(form, std::string("unexpected element ") + form.name() + " in VALUE.REFERENCE");
  }
  bool isClass = false;
  return decodePathForm(form, isClass, ctx);
}

String decodeLocalNamespacePath(pugi::xml_node localNamespacePath, const DecodeContext& ctx) {
  ctx.expect(localNamespacePath, "LOCALNAMESPACEPATH");
  std::string ns;
  ctx.forEachChildElement(localNamespacePath, [&](pugi::xml_node c) {
    ctx.expect(c, "NAMESPACE");
    const std::string_view segment = ctx.requireAttribute(c, "NAME");
    if (segment.empty()) ctx.fail(c, "an empty NAMESPACE NAME");
    // Segments "root" and "cimv2" give "root/cimv2". A segment that itself contains '/' is
    // appended unchanged, so a single NAMESPACE named "root/cimv2" gives the same result.
    if (!ns.empty()) ns += '/';
    ns.append(segment.data(), segment.size());
  });
  // Empty segments have failed above, so an empty result means that there was no NAMESPACE child.
  if (ns.empty()) ctx.fail(localNamespacePath, "LOCALNAMESPACEPATH names no NAMESPACE");
  return String(std::move(ns));
}

// Servers return references and paths in the form they were stored in,
// which is often INSTANCENAME, without a namespace. The path CreateInstance
// returned carries the namespace the client filled in, and must equal the
// reference a server later returns for the same instance, so every path and
// reference that arrives without a namespace gets the client's. A reference
// made from such a path then goes out as LOCALINSTANCEPATH every time. (In a
// request, clientNameSpace is empty and a server keeps the form it got.)
CIMObjectPath withClientNamespace(CIMObjectPath path, const DecodeContext& ctx) {
  // A namespace that came with the path is kept even when it differs from the client's.
  if (path.getNameSpace().empty() && !ctx.clientNameSpace.empty()) {
    path.setNameSpace(ctx.clientNameSpace);
  }
  return path;
}

}  // namespace xml
}  // namespace cim
