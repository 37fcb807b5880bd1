#ifndef VELA_CIM_XML_MARKUP_CHECK_H
#define VELA_CIM_XML_MARKUP_CHECK_H

#include <string>
#include <string_view>

namespace cim {
namespace xml {

// Refuses, before parsing, what the XML parser would let through:
//   - a NUL byte;
//   - a document type declaration, and so every entity declaration (no DTD
//     is ever processed: this stops entity expansion attacks outright), and
//     any other <!...> markup declaration;
//   - a reference that is not one of &lt; &gt; &amp; &quot; &apos; or a
//     decimal / hexadecimal character reference to an XML character, and a
//     bare '&'.
// Comments, CDATA sections and processing instructions are skipped over.
// Throws: CIMXMLParseException naming the fault, its byte offset and line;
// `where` (empty or " in <element path>") is appended.
void checkMarkup(std::string_view document, const std::string& where);

}  // namespace xml
}  // namespace cim

#endif
