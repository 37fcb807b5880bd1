#ifndef VELA_CIM_XML_DOCUMENT_H
#define VELA_CIM_XML_DOCUMENT_H

#include <pugixml.hpp>
#include <string_view>

#include "xml/DecodeContext.h"

namespace cim {
namespace xml {

// One parsed XML document: a whole message, or the INSTANCE text of an
// embedded instance. Checked by checkMarkup first, then parsed by pugixml
// with entity and character references expanded, line ends normalised,
// whitespace-only text dropped except where it is an element's only content
// (a string VALUE of spaces keeps them), and comments and processing
// instructions left out. The bytes are taken as UTF-8 and not validated:
// invalid sequences reach Strings unchanged, as String never validates
// either. Not copyable; the nodes live as long as it does.
class Document {
 public:
  // Throws: CIMXMLMalformedException for malformed XML (truncated,
  // mismatched tags) or not exactly one root element; CIMXMLParseException
  // for refused markup (a DTD, entity declarations).
  // `ctx` supplies the element path prefix for messages.
  Document(std::string_view text, const DecodeContext& ctx);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  pugi::xml_node root() const { return m_root; }

 private:
  pugi::xml_document m_doc;
  pugi::xml_node m_root;
};

}  // namespace xml
}  // namespace cim

#endif
