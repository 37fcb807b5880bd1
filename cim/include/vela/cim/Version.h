#ifndef VELA_CIM_VERSION_H
#define VELA_CIM_VERSION_H

#include <string>

#include "vela/cim/Export.h"

namespace cim {

// The version of the libvela-cim loaded, "MAJOR.MINOR.PATCH".
VELA_CIM_EXPORT const char* libraryVersion();

// The libraries it runs on, as loaded at run time, e.g.
// "libcurl 7.88.1, SQLite 3.40.1, pugixml 1.13".
VELA_CIM_EXPORT std::string componentVersions();

}  // namespace cim

#endif
