#ifndef VELA_CIM_EXPORT_H
#define VELA_CIM_EXPORT_H

// libvela-cim is built with hidden visibility: only what the installed
// headers mark VELA_CIM_EXPORT (a class, with its typeinfo and vtable, or a
// function) is in its dynamic symbol table. VELA_CIM_NO_EXPORT keeps a
// member of an exported class that names internal types out of it.
#if defined(__GNUC__) || defined(__clang__)
#define VELA_CIM_EXPORT __attribute__((visibility("default")))
#define VELA_CIM_NO_EXPORT __attribute__((visibility("hidden")))
#else
#define VELA_CIM_EXPORT
#define VELA_CIM_NO_EXPORT
#endif

#endif
