#ifndef VELA_POLICY_VERSION_H
#define VELA_POLICY_VERSION_H

// The version of the libvela-policy loaded, "MAJOR.MINOR.PATCH"; its
// interface version is the SOVERSION, 0.
const char* getPolicyLibraryVersion();

#endif
