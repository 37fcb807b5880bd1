/*
 * Parses CIM-XML text with pugixml, copies it into plain Node trees and works on those copies. For
 * a comparison, both roots go through toNode with the same ignored attributes, then compare walks
 * the two trees in step and stops at the first difference. For a search, collect walks one tree
 * and renders matching elements with canonical. Layout whitespace and ignored attributes are
 * dropped during the copy, so the later steps need no rules for them.
 */
#include "XmlTree.h"

#include <map>
#include <pugixml.hpp>
#include <vector>

namespace xml_test {

namespace {

bool textIsData(const std::string& element) {
  return element == "VALUE" || element == "KEYVALUE" || element == "HOST";
}

bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

struct Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<Node> children;
};

// Joins the text runs around child elements, so a, a child, then c gives the text "ac". Comments
// and processing instructions are skipped, and CDATA counts as ordinary text.
Node toNode(pugi::xml_node n, const std::set<std::string>& ignored) {
  Node out;
  out.name = n.name();
  for (pugi::xml_attribute a : n.attributes()) {
    if (!ignored.count(a.name())) out.attributes[a.name()] = a.value();
  }
  for (pugi::xml_node c : n.children()) {
    if (c.type() == pugi::node_element) {
      out.children.push_back(toNode(c, ignored));
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out.text += c.value();
    }
  }
  // Decided after the runs are joined, so blanks beside real text are kept.
  if (!textIsData(out.name) && isBlank(out.text)) out.text.clear();
  return out;
}

bool parse(const std::string& text, pugi::xml_document& doc) {
  // By default pugixml drops whitespace-only text. The extra flag keeps it where it is the sole
  // child of its element, so a VALUE holding one space does not look empty.
  return doc.load_buffer(text.data(), text.size(),
                         pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
}

std::string compare(const Node& e, const Node& a, const std::string& path) {
  const std::string here = path + "/" + e.name;
  if (e.name != a.name) return here + ": element " + a.name + " instead";
  if (e.attributes != a.attributes) {
    std::string d = here + ": attributes differ; expected";
    for (const auto& kv : e.attributes) d += " " + kv.first + "=\"" + kv.second + "\"";
    d += ", got";
    for (const auto& kv : a.attributes) d += " " + kv.first + "=\"" + kv.second + "\"";
    return d;
  }
  if (e.text != a.text) return here + ": text \"" + a.text + "\" instead of \"" + e.text + "\"";
  // The shared children are compared first, so a difference inside them is reported before a
  // differing count. With 3 expected and 2 actual, n is 2 and children[2] is the missing one.
  const std::size_t n = std::min(e.children.size(), a.children.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string d = compare(e.children[i], a.children[i], here);
    if (!d.empty()) return d;
  }
  if (e.children.size() > n) return here + ": missing child " + e.children[n].name;
  if (a.children.size() > n) return here + ": unexpected child " + a.children[n].name;
  return std::string();
}

std::string canonical(const Node& n) {
  std::string out = "<" + n.name;
  for (const auto& kv : n.attributes) out += " " + kv.first + "=\"" + kv.second + "\"";
  out += ">" + n.text;
  for (const Node& c : n.children) out += canonical(c);
  return out + "</" + n.name + ">";
}

// Goes on below a match, so nested elements of the same name are collected as well.
void collect(const Node& n, const std::string& element, std::multiset<std::string>& out) {
  if (n.name == element) out.insert(canonical(n));
  for (const Node& c : n.children) collect(c, element, out);
}

}  // namespace

std::string treeDifference(const std::string& expected, const std::string& actual,
                           const std::set<std::string>& ignoredAttributes) {
  pugi::xml_document e;
  pugi::xml_document a;
  if (!parse(expected, e)) return "the expected document does not parse";
  if (!parse(actual, a)) return "the actual document does not parse";
  return compare(toNode(e.document_element(), ignoredAttributes),
                 toNode(a.document_element(), ignoredAttributes), "");
}

std::multiset<std::string> subtrees(const std::string& document, const std::string& element) {
  pugi::xml_document doc;
  std::multiset<std::string> out;
  // A document that does not parse gives an empty set, the same as one without a match.
  if (parse(document, doc)) collect(toNode(doc.document_element(), {}), element, out);
  return out;
}

}  // namespace xml_test
