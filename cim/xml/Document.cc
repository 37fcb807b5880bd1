/*
 * Turns message text into a pugixml tree with exactly one root element, or throws. The constructor
 * runs the markup check on the raw text before the parser sees it, then walks the top-level nodes
 * to find the root. The errors raised here end with the context's path prefix, when there is one.
 */
#include "xml/Document.h"

#include <algorithm>
#include <string>

#include "xml/CIMXMLCodec.h"
#include "xml/MarkupCheck.h"

namespace cim {
namespace xml {

namespace {

// parse_embed_pcdata can store an element's text in the element node itself, which is why
// DecodeContext reads node.value() as well as the children.
constexpr unsigned int kParseOptions = pugi::parse_escapes | pugi::parse_eol |
                                       pugi::parse_wconv_attribute | pugi::parse_cdata |
                                       pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

}  // namespace

Document::Document(std::string_view text, const DecodeContext& ctx) {
  const std::string where = ctx.pathPrefix.empty() ? std::string() : " in " + ctx.pathPrefix;
  checkMarkup(text, where);
  const pugi::xml_parse_result result =
      m_doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    const std::size_t offset = std::min<std::size_t>(result.offset, text.size());
    const std::size_t line = 1 + std::count(text.begin(), text.begin() + offset, '\n');
    throw CIMXMLMalformedException(std::string("CIM-XML: malformed XML (") + result.description() +
                                   ") at byte " + std::to_string(offset) + " (line " +
                                   std::to_string(line) + ")" + where);
  }
  for (pugi::xml_node n = m_doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) {
      if (m_root) {
        throw CIMXMLMalformedException(std::string("CIM-XML: a second root element ") + n.name() +
                                       " after " + m_root.name() + where);
      }
      m_root = n;
    } else if (!DecodeContext::isBlank(n.value())) {
      throw CIMXMLMalformedException("CIM-XML: character data outside the root element" + where);
    }
  }
  if (!m_root) throw CIMXMLMalformedException("CIM-XML: no root element" + where);
}

}  // namespace xml
}  // namespace cim
