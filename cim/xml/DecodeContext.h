#ifndef VELA_CIM_XML_DECODE_CONTEXT_H
#define VELA_CIM_XML_DECODE_CONTEXT_H

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "vela/cim/String.h"
#include "xml/CIMXMLCodec.h"
#include "xml/NameCache.h"

namespace cim {
namespace xml {

// What every element decoder needs: the caps, the namespace that references
// arriving without one receive, and where in the message it is (for errors).
// Errors are CIMXMLParseExceptions that name what was wrong and the element
// path, e.g. "CIM-XML: uint16 value \"65536\" is out of range at /CIM/MESSAGE/
// SIMPLERSP/IMETHODRESPONSE[GetInstance]/IRETURNVALUE/INSTANCE[C]/PROPERTY[Enabled]/VALUE".
// One per decode call (an embedded instance gets its own); not synchronised.
struct DecodeContext {
  // Selects the overloads that take a name known only at run time; a
  // literal goes to those that take an array.
  template <class P>
  using IfText = std::enable_if_t<std::is_convertible_v<P, const char*>, int>;

  DecodeContext(const DecodeLimits& l, const String& ns) : limits(l), clientNameSpace(ns) {}

  const DecodeLimits& limits;
  // Empty when decoding a request: a server keeps references as they came.
  String clientNameSpace;
  // For an embedded instance: the depth and element path of the VALUE that
  // carries it, so limits and messages span the enclosing message.
  std::size_t baseDepth = 0;
  std::string pathPrefix;
  // Shares names and repeated values among the objects of one reply; null
  // when nothing is shared (a request, an embedded instance's own document).
  NameCache* cache = nullptr;

  // The name spelled `text`: shared through `cache` when there is one.
  CIMName name(const char* text) const {
    if (cache) {
      if (const NameCache::Entry* e = cache->find(text)) return e->name;
    }
    return CIMName(text);
  }
  // The cache entry of the name `text`, or null (no cache, or none it can
  // hold: see NameCache::find).
  NameCache::Entry* nameEntry(std::string_view text) const {
    return cache ? cache->find(text) : nullptr;
  }

  // Throws: CIMXMLParseException "CIM-XML: <what> at <element path of at>".
  [[noreturn]] void fail(pugi::xml_node at, const std::string& what) const;

  // The attribute's value (NUL-terminated, valid while the document lives),
  // or null when absent; of a name given twice the first. Throws when it is
  // longer than limits.maxAttributeBytes.
  template <std::size_t N>
  const char* attribute(pugi::xml_node node, const char (&name)[N]) const {
    return attributeView(node, name).data();
  }
  template <class P, IfText<P> = 0>
  const char* attribute(pugi::xml_node node, P name) const {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? checkedValue(node, a).data() : nullptr;
  }
  // The same as a view with its length (a null data() when absent).
  template <std::size_t N>
  std::string_view attributeView(pugi::xml_node node, const char (&name)[N]) const {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      if (isNamed(a.name(), name)) return checkedValue(node, a);
    }
    return std::string_view();
  }
  // The same, failing when absent.
  template <class Name>
  const char* requireAttribute(pugi::xml_node node, const Name& name) const {
    const char* value = attribute(node, name);
    if (!value) failMissing(node, name);
    return value;
  }
  template <std::size_t N>
  std::string_view requireAttributeView(pugi::xml_node node, const char (&name)[N]) const {
    const std::string_view value = attributeView(node, name);
    if (!value.data()) failMissing(node, name);
    return value;
  }
  // The attributes `names...` of `node` in one pass over its attributes:
  // values[i] is the value of the i-th name, with its length, or has a null
  // data() when absent. Checked as attribute(); of a name given twice the
  // first is taken.
  template <std::size_t... Ns>
  void readAttributes(pugi::xml_node node, std::string_view (&values)[sizeof...(Ns)],
                      const char (&... names)[Ns]) const {
    for (std::string_view& v : values) v = std::string_view();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const char* attributeName = a.name();
      std::size_t i = 0;
      // Tries the names in order and stops at the first that takes it.
      (void)((!values[i].data() && isNamed(attributeName, names)
                  ? (values[i] = checkedValue(node, a), true)
                  : (++i, false)) ||
             ...);
    }
  }

  // Throws when `node` lies deeper than limits.maxDepth elements. Every
  // node given lies in the one document this context decodes.
  void checkDepth(pugi::xml_node node) const;

  // Fails unless `node` is the element `name`.
  template <std::size_t N>
  void expect(pugi::xml_node node, const char (&name)[N]) const {
    if (!isNamed(node.name(), name)) failExpected(node, name);
  }
  template <class P, IfText<P> = 0>
  void expect(pugi::xml_node node, P name) const {
    if (!isNamed(node.name(), name)) failExpected(node, name);
  }

  // The character data of a leaf element (no trimming). Valid while the
  // document and `scratch` live. Fails when `node` has child elements.
  std::string_view leafText(pugi::xml_node node, std::string& scratch) const;

  // Calls f(child) for each child element of `node`, in order. Fails on
  // character data other than whitespace between them.
  template <class F>
  void forEachChildElement(pugi::xml_node node, F&& f) const {
    if (!isBlank(node.value())) failText(node);
    // An empty node's type is node_null: the loop ends on it without a
    // separate test of the node.
    pugi::xml_node_type type;
    for (pugi::xml_node c = node.first_child(); (type = c.type()) != pugi::node_null;
         c = c.next_sibling()) {
      if (type == pugi::node_element) {
        f(c);
      } else if (!isBlank(c.value())) {
        failText(node);
      }
    }
  }

  // The child element of `node`, or an empty node when it has none; fails
  // when it has more than one.
  pugi::xml_node optionalChildElement(pugi::xml_node node) const;
  // Fails unless `node` has exactly one child element; returns it.
  pugi::xml_node onlyChildElement(pugi::xml_node node) const;

  // The nodes under `node`, elements or not: room enough for its elements.
  static std::size_t childCount(pugi::xml_node node) {
    std::size_t n = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) ++n;
    return n;
  }

  // True for text made of XML whitespace only (or empty).
  static bool isBlank(const char* text) { return !*text || isBlankText(text); }
  // `text` without the XML whitespace at its ends.
  static std::string_view trimBlank(std::string_view text) {
    const char* kBlank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
  }
  // Element and attribute names compare exactly (XML is case-sensitive).
  // Against a literal the comparison runs over its known length, one
  // compare of a byte with a constant each; it stops at the first byte that
  // differs, so it reads no further into `name` than its terminating NUL.
  template <std::size_t N>
  static bool isNamed(const char* name, const char (&expected)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      if (name[i] != expected[i]) return false;
    }
    return true;
  }
  template <class P, IfText<P> = 0>
  static bool isNamed(const char* name, P expected) {
    const char* e = expected;
    while (*name && *name == *e) ++name, ++e;
    return *name == *e;
  }

 private:
  static bool isBlankText(const char* text);
  // True when `node` has a child element, which goes to `only`; fails when it
  // has more than one.
  bool childElement(pugi::xml_node node, pugi::xml_node& only) const;
  [[noreturn]] void failExpected(pugi::xml_node node, const char* name) const;
  [[noreturn]] void failMissing(pugi::xml_node node, const char* name) const;

  // An element of the document and its depth (baseDepth included), left by
  // checkDepth for the next check; empty until then.
  mutable pugi::xml_node m_depthMark;
  mutable std::size_t m_depthMarkDepth = 0;
  std::string_view checkedValue(pugi::xml_node node, pugi::xml_attribute a) const;
  [[noreturn]] void failText(pugi::xml_node node) const;
};

// True when `node` is the element `name`.
template <class Name>
bool named(pugi::xml_node node, const Name& name) {
  return DecodeContext::isNamed(node.name(), name);
}

// "/CIM/MESSAGE/.../PROPERTY[Enabled]": element names from the root, each
// with its NAME (or CLASSNAME) attribute in brackets when it has one. A
// very deep path keeps its first and last elements and counts the rest.
std::string elementPath(pugi::xml_node node);

}  // namespace xml
}  // namespace cim

#endif
