/*
 * Turns pugixml elements into CIMInstance objects, walking the children of INSTANCE in order and
 * handing each property element to the decoder for its form. The property decoders read NAME,
 * settle the type, look for the one value element and yield a decoded value or a typed NULL.
 * Faults go to ctx.fail, which the code relies on not to return. Embedded instances arrive as
 * text: decodeEmbeddedInstance parses it into its own Document and calls decodeInstance again,
 * under a new DecodeContext that carries on the depth and error path already reached.
 */
#include "xml/InstanceDecoder.h"

#include <string>
#include <utility>

#include "xml/Document.h"
#include "xml/Limits.h"
#include "xml/PathDecoder.h"
#include "xml/ValueDecoder.h"

namespace cim {
namespace xml {

namespace {

// What PROPERTY and PROPERTY.ARRAY say about themselves, read in one pass;
// an absent embeddedObject has a null data(). Each view ends before a NUL.
struct PropertyHead {
  std::string_view name;
  std::string_view type;
  std::string_view embeddedObject;
};

// Presence is judged by a non-null data(), not by length. EmbeddedObject wins when both spellings
// are there; EMBEDDEDOBJECT is the fallback.
PropertyHead readHead(pugi::xml_node p, const DecodeContext& ctx) {
  std::string_view values[4];
  ctx.readAttributes(p, values, "NAME", "TYPE", "EmbeddedObject", "EMBEDDEDOBJECT");
  if (!values[0].data()) ctx.fail(p, std::string("missing attribute NAME of ") + p.name());
  if (!values[1].data()) ctx.fail(p, std::string("missing attribute TYPE of ") + p.name());
  return {values[0], values[1], values[2].data() ? values[2] : values[3]};
}

// The type is tested before the attribute's text, so TYPE="uint32" fails here whatever
// EmbeddedObject holds. No return follows the last fail, which must throw.
Embedding embeddingOf(pugi::xml_node property, const PropertyHead& head, CIMDataType::Type type,
                      const DecodeContext& ctx) {
  if (!head.embeddedObject.data()) return Embedding::kNone;
  if (type != CIMDataType::STRING) ctx.fail(property, "EmbeddedObject on a non-string property");
  if (DecodeContext::isNamed(head.embeddedObject.data(), "instance")) return Embedding::kInstance;
  if (DecodeContext::isNamed(head.embeddedObject.data(), "object")) return Embedding::kObject;
  ctx.fail(property, "unknown EmbeddedObject " + quoted(head.embeddedObject));
}

// The one value element a property may hold after its QUALIFIERs: true
// when there is one, which goes to `found`. (A bool, not an empty node: each
// test of a node is a call into pugixml.)
template <std::size_t N>
bool valueElement(pugi::xml_node property, const char (&expected)[N], const DecodeContext& ctx,
                  pugi::xml_node& found) {
  // A QUALIFIER is skipped wherever it stands. With two VALUE children the first sets `any`, and
  // the second then fails although its name is right. When the answer is false, `found` stays as
  // the caller set it.
  bool any = false;
  ctx.forEachChildElement(property, [&](pugi::xml_node c) {
    if (named(c, "QUALIFIER")) return;
    if (!named(c, expected) || any) {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in " + property.name());
    }
    found = c;
    any = true;
  });
  return any;
}

CIMProperty decodeProperty(pugi::xml_node p, const DecodeContext& ctx) {
  const PropertyHead head = readHead(p, ctx);
  // A null entry means the name is not shared and is built here instead; decodeValue gets the
  // entry too.
  NameCache::Entry* shared = ctx.nameEntry(head.name);
  CIMName name = shared ? shared->name : CIMName(head.name.data());
  const CIMDataType::Type type = decodeTypeName(p, head.type, ctx);
  const Embedding embedding = embeddingOf(p, head, type, ctx);
  pugi::xml_node value = p;
  if (valueElement(p, "VALUE", ctx, value)) {
    return CIMProperty(std::move(name), decodeValue(value, type, embedding, ctx, shared));
  }
  // With no content to go by, the attribute decides the type of the NULL: "instance" makes it an
  // embedded instance, while "object" leaves it a string.
  const bool embedded = embedding == Embedding::kInstance;
  return CIMProperty(name, CIMValue(CIMNULL),
                     CIMDataType(embedded ? CIMDataType::EMBEDDEDINSTANCE : type));
}

CIMProperty decodePropertyArray(pugi::xml_node p, const DecodeContext& ctx) {
  const PropertyHead head = readHead(p, ctx);
  const CIMName name = ctx.name(head.name.data());
  // References are split off before decodeTypeName, since their items stand in VALUE.REFARRAY and
  // become paths. An empty VALUE.REFARRAY gives a value made from an empty array, an absent one
  // CIMNULL.
  if (DecodeContext::isNamed(head.type.data(), "reference")) {
    pugi::xml_node refs = p;
    if (!valueElement(p, "VALUE.REFARRAY", ctx, refs)) {
      return CIMProperty(name, CIMValue(CIMNULL), CIMDataType(CIMDataType::REFERENCE, true));
    }
    Array<CIMObjectPath> paths;
    ctx.forEachChildElement(refs,
                            [&](pugi::xml_node r) { paths.append(decodeValueReference(r, ctx)); });
    return CIMProperty(name, CIMValue(paths));
  }
  const CIMDataType::Type type = decodeTypeName(p, head.type, ctx);
  const Embedding embedding = embeddingOf(p, head, type, ctx);
  pugi::xml_node values = p;
  if (valueElement(p, "VALUE.ARRAY", ctx, values)) {
    return CIMProperty(name, decodeValueArray(values, type, embedding, ctx));
  }
  const bool embedded = embedding == Embedding::kInstance;
  return CIMProperty(name, CIMValue(CIMNULL),
                     CIMDataType(embedded ? CIMDataType::EMBEDDEDINSTANCE : type, true));
}

CIMProperty decodePropertyReference(pugi::xml_node p, const DecodeContext& ctx) {
  CIMName name = ctx.name(ctx.requireAttribute(p, "NAME"));
  pugi::xml_node ref = p;
  if (!valueElement(p, "VALUE.REFERENCE", ctx, ref)) {
    return CIMProperty(name, CIMValue(CIMNULL), CIMDataType(CIMDataType::REFERENCE));
  }
  return CIMProperty(std::move(name), CIMValue(decodeValueReference(ref, ctx)));
}

// Counts `node` itself and its element ancestors, stopping at the document node: for C in A/B/C
// the result is 3.
std::size_t depthOf(pugi::xml_node node) {
  std::size_t depth = 0;
  for (; node && node.type() == pugi::node_element; node = node.parent()) ++depth;
  return depth;
}

}  // namespace

CIMInstance decodeInstance(pugi::xml_node instance, const DecodeContext& ctx) {
  ctx.expect(instance, "INSTANCE");
  ctx.checkDepth(instance);
  const char* className = ctx.requireAttribute(instance, "CLASSNAME");
  CIMPropertyArray properties;
  properties.reserve(DecodeContext::childCount(instance));
  ctx.forEachChildElement(instance, [&](pugi::xml_node c) {
    if (named(c, "PROPERTY")) {
      properties.push_back(decodeProperty(c, ctx));
    } else if (named(c, "PROPERTY.REFERENCE")) {
      properties.push_back(decodePropertyReference(c, ctx));
    } else if (named(c, "PROPERTY.ARRAY")) {
      properties.push_back(decodePropertyArray(c, ctx));
    } else if (!named(c, "QUALIFIER")) {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in INSTANCE");
    }
  });
  CIMInstance result{ctx.name(className)};
  result.setProperties(std::move(properties));
  return result;
}

CIMInstance decodeNamedInstance(pugi::xml_node namedInstance, const DecodeContext& ctx) {
  ctx.expect(namedInstance, "VALUE.NAMEDINSTANCE");
  pugi::xml_node name;
  pugi::xml_node instance;
  ctx.forEachChildElement(namedInstance, [&](pugi::xml_node c) {
    if (!name) {
      ctx.expect(c, "INSTANCENAME");
      name = c;
    } else if (!instance) {
      ctx.expect(c, "INSTANCE");
      instance = c;
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in VALUE.NAMEDINSTANCE");
    }
  });
  // `instance` is set only after `name`, so this one test covers the lack of either.
  if (!instance) ctx.fail(namedInstance, "VALUE.NAMEDINSTANCE lacks INSTANCENAME or INSTANCE");
  CIMInstance result = decodeInstance(instance, ctx);
  result.setPath(decodeReturnedInstanceName(name, ctx));
  return result;
}

CIMInstance decodeEmbeddedInstance(pugi::xml_node value, std::string_view text,
                                   const DecodeContext& ctx) {
  DecodeContext inner(ctx.limits, ctx.clientNameSpace);
  // Depth adds up across nested documents. With maxDepth 10, a VALUE at depth 7 gives 7 and
  // passes; a VALUE at depth 3 inside that text gives 7 + 3 = 10 and is refused, because even the
  // root of its text would be an eleventh level.
  inner.baseDepth = ctx.baseDepth + depthOf(value);
  inner.pathPrefix = ctx.pathPrefix + elementPath(value) + " (embedded)";
  if (inner.baseDepth >= ctx.limits.maxDepth) {
    ctx.fail(value, "elements nested deeper than " + std::to_string(ctx.limits.maxDepth));
  }
  // Nodes are handles into the parsed document, so `document` has to outlive the decodeInstance
  // call.
  const Document document(text, inner);
  return decodeInstance(document.root(), inner);
}

}  // namespace xml
}  // namespace cim
