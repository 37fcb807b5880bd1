#ifndef VELA_TESTS_XML_XMLTREE_H
#define VELA_TESTS_XML_XMLTREE_H

#include <set>
#include <string>

namespace xml_test {

// Compares two CIM-XML documents as trees, not bytes: element names and
// order, attributes as a set (their order and the spacing between them do
// not matter), and character data. Whitespace-only character data counts
// only inside VALUE, KEYVALUE and HOST, the elements whose text is data;
// elsewhere it is layout. Attributes named in `ignoredAttributes` are left
// out on both sides (for what our objects do not model, e.g. PROPAGATED).
// Returns an empty string when the trees match, otherwise the first
// difference with its element path. Either side failing to parse is a
// difference.
std::string treeDifference(const std::string& expected, const std::string& actual,
                           const std::set<std::string>& ignoredAttributes = {});

// Every subtree rooted at an element named `element`, each rendered as
// canonical text (attributes sorted, layout whitespace dropped), in document
// order.
std::multiset<std::string> subtrees(const std::string& document, const std::string& element);

}  // namespace xml_test

#endif
