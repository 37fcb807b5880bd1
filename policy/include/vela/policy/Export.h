#ifndef VELA_POLICY_EXPORT_H
#define VELA_POLICY_EXPORT_H

// libvela-policy is built with hidden visibility: only what the installed
// headers mark VELA_POLICY_EXPORT (a class, with its typeinfo and vtable, or a
// function) is in its dynamic symbol table. VELA_POLICY_NO_EXPORT keeps a
// member of an exported class that names internal types out of it.
#if defined(__GNUC__) || defined(__clang__)
#define VELA_POLICY_EXPORT __attribute__((visibility("default")))
#define VELA_POLICY_NO_EXPORT __attribute__((visibility("hidden")))
#else
#define VELA_POLICY_EXPORT
#define VELA_POLICY_NO_EXPORT
#endif

#endif
