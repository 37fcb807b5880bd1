/*
 * Compiles MOF text, or the whole content of a file, into classes and instances. compileMOFFile
 * reads the bytes and passes them to compileMOF, which fills a class table and an instance list
 * through the parser. The result is local until it is returned, so a failed compilation hands back
 * nothing partial.
 */
#include "vela/cim/MOFCompiler.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClassTable.h"
#include "CompileError.h"
#include "Parser.h"

namespace cim {

MOFCompilation compileMOF(const std::string& text, const String& fileName,
                          const CIMClassArray& known) {
  // Known classes can be looked up while parsing, but the result takes its classes from
  // declared().
  mof::ClassTable classes(known);
  MOFCompilation result;
  try {
    mof::Parser(text, classes).parse(result.instances);
  } catch (const mof::CompileError& e) {
    throw MOFException(fileName, e.line, String(e.message));
  }
  result.classes.assign(classes.declared().begin(), classes.declared().end());
  return result;
}

MOFCompilation compileMOFFile(const String& path, const CIMClassArray& known) {
  std::error_code ec;
  // On POSIX a directory may open and fail only when read, so it is tested first; `ec` keeps a
  // failing test from throwing.
  if (std::filesystem::is_directory(path.c_str(), ec)) {
    throw MOFException(path, 0, "cannot read the file: it is a directory");
  }
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    throw MOFException(path, 0,
                       String("cannot open the file: " + std::string(std::strerror(errno))));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    throw MOFException(path, 0,
                       String("cannot read the file: " + std::string(std::strerror(errno))));
  }
  return compileMOF(text.str(), path, known);
}

}  // namespace cim
