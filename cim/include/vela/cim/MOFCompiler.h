#ifndef VELA_CIM_MOFCOMPILER_H
#define VELA_CIM_MOFCOMPILER_H

#include <string>

#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/Exception.h"
#include "vela/cim/Export.h"

namespace cim {

// A MOF text that cannot be compiled: the file, the line and what was expected.
// what() reads "FILE:LINE: message".
class VELA_CIM_EXPORT MOFException : public Exception {
 public:
  MOFException(const String& file, unsigned line, const String& message);
  const String& getFile() const { return m_file; }
  unsigned getLine() const { return m_line; }
  const String& getDetail() const { return m_detail; }

 private:
  String m_file;
  unsigned m_line;
  String m_detail;
};

// What a MOF text declares, in the order it declares it.
struct VELA_CIM_EXPORT MOFCompilation {
  CIMClassArray classes;
  CIMInstanceArray instances;
};

// Compiles the subset of MOF (DSP0004) that schemas such as the policy schema
// use: class declarations with a superclass, qualifier lists (Key,
// Association, Description, ... with or without values), property types and
// arrays, REF properties, default values, comments, and `instance of`
// declarations. Qualifier type declarations (`Qualifier ... ;`) and `#pragma`
// lines are accepted and ignored.
//
// `known` are classes declared before (a repository's): superclasses and the
// classes of `instance of` may be among them or earlier in the same text.
// Instance property values take the type their class declares.
// Throws: MOFException for anything else, naming `fileName` and the line.
VELA_CIM_EXPORT MOFCompilation compileMOF(const std::string& text, const String& fileName,
                                          const CIMClassArray& known = CIMClassArray());
// Reads and compiles the file at `path`. Throws: MOFException, also when the
// file cannot be read.
VELA_CIM_EXPORT MOFCompilation compileMOFFile(const String& path,
                                              const CIMClassArray& known = CIMClassArray());

}  // namespace cim

#endif
