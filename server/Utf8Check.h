#ifndef VELA_SERVER_UTF8CHECK_H
#define VELA_SERVER_UTF8CHECK_H

// Request bodies are XML in UTF-8. One that is not (a stray Latin-1 byte, a
// cut multi-byte sequence, a control character) is not well-formed XML, and
// storing its text would make every later response holding it malformed for
// every client.

#include <cstddef>
#include <string>

namespace vela {
namespace server {

// Returns the offset of the first byte of `text` that does not belong to a
// well-formed UTF-8 sequence (overlong forms, surrogates and code points
// above U+10FFFF are not well-formed), or of the first control character XML
// does not allow (below U+0020 other than tab, line feed and carriage
// return); std::string::npos when there is none.
std::size_t firstByteNotXmlUtf8(const std::string& text);

}  // namespace server
}  // namespace vela

#endif
