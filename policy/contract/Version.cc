/*
 * Gives callers the VELA_POLICY_VERSION compiled in here, whichever headers they were built
 * against.
 */
#include <vela/policy/Version.h>

const char* getPolicyLibraryVersion() { return VELA_POLICY_VERSION; }
