#ifndef VELA_CIM_URL_H
#define VELA_CIM_URL_H

// The text of the URLs a CIMClient opens (CIMClient.h lists their forms):
// the one percent-encoding (RFC 3986) of the CIM layer, of URL parts and of
// the CIM-XML headers alike, and the splitting every reader of a URL shares.

#include <optional>
#include <string>
#include <string_view>

#include "vela/cim/Export.h"

namespace cim {

// Returns `bytes` with every byte other than ALPHA, DIGIT, "-", ".", "_", "~"
// and those in `keep` written as %XX (upper-case hex): "root/cimv2" gives
// "root%2Fcimv2", and with `keep` "/" stays "root/cimv2".
VELA_CIM_EXPORT std::string percentEncode(std::string_view bytes, std::string_view keep = {});

// Returns `text` with each %XX replaced by its byte; other bytes are kept.
// Returns nothing when a "%" is not followed by two hex digits: such a text
// is refused, never passed on half decoded.
VELA_CIM_EXPORT std::optional<std::string> percentDecode(std::string_view text);

// Returns the scheme of `url` in lower case: the text before its first ":",
// or "" when there is none.
VELA_CIM_EXPORT std::string urlScheme(std::string_view url);

// The authority of a URL written "scheme://authority[/...]": the text after
// "://" up to the first "/", "?" or "#", split at its last "@". Nothing is
// checked or decoded.
struct URLAuthority {
  std::size_t begin = 0;  // where the authority starts in the URL
  std::size_t end = 0;    // where it ends (the URL's size when nothing follows)
  bool hasUserInfo = false;
  std::string userInfo;  // before the "@", as written
  std::string hostPort;  // after it, or the whole authority
};

// Returns the authority of `url`; nothing when `url` holds no "://".
VELA_CIM_EXPORT std::optional<URLAuthority> urlAuthority(std::string_view url);

// Returns `text` fit for a message: whatever could be a password (the part
// of user information after its first ":") removed, control bytes as "?",
// cut at 200 bytes. For any text, a URL that does not parse too.
VELA_CIM_EXPORT std::string urlForMessage(std::string_view text);

}  // namespace cim

#endif
