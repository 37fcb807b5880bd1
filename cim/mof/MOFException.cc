/*
 * Builds the exception text as "file:line: message" and keeps the three parts in fields of their
 * own.
 */
#include "vela/cim/MOFCompiler.h"

namespace cim {

MOFException::MOFException(const String& file, unsigned line, const String& message)
    : Exception(file.toStdString() + ":" + std::to_string(line) + ": " + message.toStdString()),
      m_file(file),
      m_line(line),
      m_detail(message) {}

}  // namespace cim
