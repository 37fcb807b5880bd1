// Fuzzes CIMDateTime's text parsing. Every input is offered as datetime text;
// text that parses must keep the class's promises (a 25-character rendering
// that parses back to an equal value; a timestamp's instant survives the trip
// through CIMDateTime(DateTime)). Text that does not parse must be refused
// with DateTimeException; any other exception, and any exception while
// checking a parsed value, escapes and is a finding.
//
// An input of exactly 12 bytes is never datetime text, so those bytes are
// also taken as the seconds (8 bytes) and microseconds (4 bytes) of a
// DateTime, which CIMDateTime(DateTime) must convert or refuse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "vela/cim/CIMDateTime.h"
#include "vela/cim/Exception.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkTimestamp(const cim::CIMDateTime& parsed) {
  const cim::DateTime instant = parsed.toDateTime();
  try {
    const cim::CIMDateTime utc(instant);
    require(utc.getUtcOffset() == 0);
    require(utc.toDateTime().get() == instant.get());
    require(utc.getMicroSeconds() == parsed.getMicroSeconds());
  } catch (const cim::DateTimeException&) {
    // The offset moved the instant outside the years 0000-9999.
  }
}

void checkParsed(const cim::CIMDateTime& parsed) {
  const cim::String rendered = parsed.toString();
  require(rendered.length() == 25);
  const cim::CIMDateTime again(rendered);
  require(again == parsed);
  require(again.isInterval() == parsed.isInterval());
  if (parsed.isInterval()) {
    try {
      parsed.toDateTime();
      std::abort();
    } catch (const cim::DateTimeException&) {
      // An interval is not a point in time.
    }
  } else {
    checkTimestamp(parsed);
  }
}

void checkInstant(const std::uint8_t* data) {
  std::int64_t seconds;
  std::uint32_t microseconds;
  std::memcpy(&seconds, data, sizeof seconds);
  std::memcpy(&microseconds, data + sizeof seconds, sizeof microseconds);
  try {
    const cim::CIMDateTime converted(
        cim::DateTime(static_cast<std::time_t>(seconds), microseconds));
    require(!converted.isInterval());
    require(cim::CIMDateTime(converted.toString()) == converted);
  } catch (const cim::DateTimeException&) {
    // Outside the years 0000-9999.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<cim::CIMDateTime> parsed;
  try {
    parsed.emplace(cim::String(reinterpret_cast<const char*>(data), size));
  } catch (const cim::DateTimeException&) {
    // Refused, as malformed text must be.
  }
  if (parsed) checkParsed(*parsed);
  if (size == sizeof(std::int64_t) + sizeof(std::uint32_t)) checkInstant(data);
  return 0;
}
