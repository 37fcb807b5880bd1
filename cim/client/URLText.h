#ifndef VELA_CIM_CLIENT_URLTEXT_H
#define VELA_CIM_CLIENT_URLTEXT_H

#include "vela/cim/String.h"

namespace cim {

// The scheme of `url` in lower case: the text before the first ':', or ""
// when there is none.
String urlScheme(const String& url);

// `url` fit for a message: a password in its user information
// ("user:password@") is removed, the user name kept.
String urlWithoutPassword(const String& url);

}  // namespace cim

#endif
