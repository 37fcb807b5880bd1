// Fuzzes the MOF compiler. The input is MOF text; when it holds a NUL byte,
// the text before the first NUL is compiled first and the classes it declares
// are passed as the `known` classes (a repository's) of the text after it.
// A text that does not compile must be refused with MOFException; any other
// exception escapes and is a finding. What compiles is rendered in full, so
// that the values the compiler built are read as a caller would read them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/MOFCompiler.h"

namespace {

// Keeps the renderings observable so that none is optimised away.
std::size_t g_renderedBytes = 0;

void render(const cim::CIMValue& value) {
  if (value) g_renderedBytes += value.toString().length();
}

void render(const cim::MOFCompilation& compiled) {
  for (const cim::CIMClass& c : compiled.classes) {
    g_renderedBytes += c.getName().toString().length() + c.getSuperClass().toString().length();
    for (const cim::CIMQualifier& q : c.getQualifiers()) render(q.getValue());
    for (const cim::CIMPropertyDecl& p : c.getProperties()) {
      g_renderedBytes += p.getDataType().toString().length();
      render(p.getDefaultValue());
      for (const cim::CIMQualifier& q : p.getQualifiers()) render(q.getValue());
    }
  }
  for (const cim::CIMInstance& instance : compiled.instances) {
    g_renderedBytes += instance.getPath().toString().length();
    for (const cim::CIMProperty& p : instance.getProperties()) render(p.getValue());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  try {
    cim::CIMClassArray known;
    if (split != std::string::npos) {
      const cim::MOFCompilation first = cim::compileMOF(input.substr(0, split), "known.mof");
      render(first);
      known = first.classes;
    }
    const std::string text = split == std::string::npos ? input : input.substr(split + 1);
    render(cim::compileMOF(text, "fuzz.mof", known));
  } catch (const cim::MOFException&) {
    // Refused, as a text that does not compile must be.
  }
  return 0;
}
