#include "xml/DecodeContext.h"

#include <cstring>
#include <vector>

#include "xml/Limits.h"

namespace cim {
namespace xml {

namespace {

// Paths longer than this many elements show their first and last
// kPathEnds elements only, so a message stays readable however deep the
// fault.
constexpr std::size_t kPathEnds = 6;

void appendSegment(std::string& path, pugi::xml_node n) {
  path += '/';
  path += n.name();
  pugi::xml_attribute label = n.attribute("NAME");
  if (!label) label = n.attribute("CLASSNAME");
  if (label) {
    const std::string_view v = label.value();
    path += '[';
    path.append(v.substr(0, kMaxQuotedBytes));
    if (v.size() > kMaxQuotedBytes) path += "...";
    path += ']';
  }
}

}  // namespace

std::string elementPath(pugi::xml_node node) {
  std::vector<pugi::xml_node> chain;
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
    chain.push_back(n);
  }
  if (chain.empty()) return "the document";
  std::string path;
  const std::size_t n = chain.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool shown = n <= 2 * kPathEnds || i < kPathEnds || i >= n - kPathEnds;
    if (shown) {
      appendSegment(path, chain[n - 1 - i]);
    } else if (i == kPathEnds) {
      path += "/...(" + std::to_string(n - 2 * kPathEnds) + " more)";
    }
  }
  return path;
}

void DecodeContext::fail(pugi::xml_node at, const std::string& what) const {
  throw CIMXMLParseException("CIM-XML: " + what + " at " + pathPrefix + elementPath(at));
}

std::string_view DecodeContext::checkedValue(pugi::xml_node node, pugi::xml_attribute a) const {
  const char* value = a.value();
  const std::size_t size = std::strlen(value);
  if (size > limits.maxAttributeBytes) {
    fail(node, std::string("attribute ") + a.name() + " is " + std::to_string(size) +
                   " bytes, more than the " + std::to_string(limits.maxAttributeBytes) +
                   " allowed");
  }
  return std::string_view(value, size);
}

void DecodeContext::failMissing(pugi::xml_node node, const char* name) const {
  fail(node, std::string("missing attribute ") + name + " of " + node.name());
}

void DecodeContext::checkDepth(pugi::xml_node node) const {
  // The elements of a list (the instances of an enumeration, the names of
  // their paths) share their ancestors: the walk up stops at the element an
  // earlier check marked with its depth, and marks the grandparent of this
  // one, the list's element, for the next.
  std::size_t depth = baseDepth;
  std::size_t steps = 0;
  pugi::xml_node grandparent;
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
    if (n == m_depthMark) {
      depth = m_depthMarkDepth;
      break;
    }
    if (++steps == 3) grandparent = n;
  }
  depth += steps;
  if (depth > limits.maxDepth) {
    fail(node, "elements nested deeper than " + std::to_string(limits.maxDepth));
  }
  if (grandparent) {
    m_depthMark = grandparent;
    m_depthMarkDepth = depth - 2;
  }
}

void DecodeContext::failExpected(pugi::xml_node node, const char* name) const {
  fail(node, std::string("expected ") + name + ", found " + node.name());
}

std::string_view DecodeContext::leafText(pugi::xml_node node, std::string& scratch) const {
  pugi::xml_node child = node.first_child();
  if (!child) return node.value();
  scratch.assign(node.value());
  for (; child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) {
      fail(child, std::string("unexpected element ") + child.name() + " in " + node.name());
    }
    scratch.append(child.value());
  }
  return scratch;
}

// pugixml's node constructor and its emptiness tests are calls into the
// library: the walks below keep whether they found an element in a bool.
bool DecodeContext::childElement(pugi::xml_node node, pugi::xml_node& only) const {
  bool found = false;
  forEachChildElement(node, [&](pugi::xml_node c) {
    if (found) fail(c, std::string("unexpected second element ") + c.name() + " in " + node.name());
    only = c;
    found = true;
  });
  return found;
}

pugi::xml_node DecodeContext::optionalChildElement(pugi::xml_node node) const {
  pugi::xml_node only = node;
  return childElement(node, only) ? only : pugi::xml_node();
}

pugi::xml_node DecodeContext::onlyChildElement(pugi::xml_node node) const {
  pugi::xml_node only = node;
  if (!childElement(node, only)) fail(node, std::string(node.name()) + " is empty");
  return only;
}

bool DecodeContext::isBlankText(const char* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\n' && *text != '\t' && *text != '\r') return false;
  }
  return true;
}

void DecodeContext::failText(pugi::xml_node node) const {
  fail(node, std::string("unexpected character data in ") + node.name());
}

}  // namespace xml
}  // namespace cim
