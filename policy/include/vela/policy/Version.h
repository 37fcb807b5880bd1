#ifndef VELA_POLICY_VERSION_H
#define VELA_POLICY_VERSION_H

#include <vela/policy/Export.h>

// The version of the libvela-policy loaded, "MAJOR.MINOR.PATCH"; its
// interface version is the SOVERSION, 0.
VELA_POLICY_EXPORT const char* getPolicyLibraryVersion();

#endif
