/*
 * Parses, checks, prints and converts a CIM datetime, which is either an interval (days plus time
 * of day) or a point in time (date, time and UTC offset). Both forms share one 25-character
 * layout, and the character at offset 21 decides which fields are filled; the others stay 0. Text
 * passes through digits() and then the range checks, and bad input throws DateTimeException. A
 * DateTime is taken in as UTC and given back with the offset removed.
 */
#include "vela/cim/CIMDateTime.h"

#include <cstdio>
#include <string>

#include "types/CivilCalendar.h"
#include "vela/cim/Exception.h"

namespace cim {

namespace {

// Layout of the 25-character form (0-based offsets).
constexpr std::size_t kLength = 25;
constexpr std::size_t kDotAt = 14;
constexpr std::size_t kSignAt = 21;

[[noreturn]] void malformed(const String& text, const std::string& why) {
  throw DateTimeException("CIMDateTime: \"" + text.toStdString() +
                          "\" is not a CIM datetime: " + why);
}

// The decimal number in text[begin, begin+count). Throws when a byte there is
// not a digit.
UInt32 digits(const String& text, std::size_t begin, std::size_t count) {
  // This cannot overflow while callers ask for at most 8 digits, since 99999999 fits in 32 bits.
  UInt32 value = 0;
  for (std::size_t i = begin; i < begin + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') malformed(text, "a digit is expected at position " + std::to_string(i));
    value = value * 10 + static_cast<UInt32>(c - '0');
  }
  return value;
}

void checkRange(const String& text, const char* field, UInt32 value, UInt32 low, UInt32 high) {
  if (value < low || value > high) {
    malformed(text, std::string(field) + " " + std::to_string(value) + " is out of range");
  }
}

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

CIMDateTime::CIMDateTime()
    : m_interval(true),
      m_year(0),
      m_month(0),
      m_day(0),
      m_days(0),
      m_hours(0),
      m_minutes(0),
      m_seconds(0),
      m_microseconds(0),
      m_utcOffset(0) {}

// Delegating to the default constructor zeroes the fields first, so an interval keeps year, month
// and day at 0 and a point in time keeps m_days at 0.
CIMDateTime::CIMDateTime(const String& text) : CIMDateTime() {
  if (text.length() != kLength) {
    malformed(text, "it has " + std::to_string(text.length()) + " characters, not 25");
  }
  if (text[kDotAt] != '.') malformed(text, "'.' is expected at position 14");
  // For example, "00000001020304.000005:000" has ':' here and reads as 1 day, 2 hours, 3 minutes,
  // 4 seconds and 5 microseconds.
  const char form = text[kSignAt];
  if (form == ':') {
    m_interval = true;
    m_days = digits(text, 0, 8);
  } else if (form == '+' || form == '-') {
    m_interval = false;
    m_year = digits(text, 0, 4);
    m_month = digits(text, 4, 2);
    m_day = digits(text, 6, 2);
  } else {
    malformed(text, "'+', '-' or ':' is expected at position 21");
  }
  m_hours = digits(text, 8, 2);
  m_minutes = digits(text, 10, 2);
  m_seconds = digits(text, 12, 2);
  m_microseconds = digits(text, 15, 6);
  const UInt32 tail = digits(text, 22, 3);
  checkRange(text, "hour", m_hours, 0, 23);
  checkRange(text, "minute", m_minutes, 0, 59);
  checkRange(text, "second", m_seconds, 0, 59);
  if (m_interval) {
    if (tail != 0) malformed(text, "an interval must end with \":000\"");
    return;
  }
  checkRange(text, "month", m_month, 1, 12);
  // The month is checked first, so daysInMonth is only asked about months 1 to 12.
  checkRange(text, "day", m_day, 1, detail::daysInMonth(m_year, m_month));
  // "-000" and "+000" both mean UTC; the offset keeps no sign of its own.
  m_utcOffset = form == '-' ? -static_cast<Int32>(tail) : static_cast<Int32>(tail);
}

CIMDateTime::CIMDateTime(const DateTime& dt) : CIMDateTime() {
  // Whole microsecond seconds are carried after the split into days, so that
  // seconds near the ends of time_t cannot overflow.
  const std::int64_t seconds = static_cast<std::int64_t>(dt.get());
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t secondOfDay = seconds % kSecondsPerDay + dt.getMicroseconds() / 1000000;
  // Division truncates toward zero, so times before the epoch leave a negative remainder: -1
  // second gives day 0 and second -1, which becomes day -1 and second 86399, or 23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  // The carry may pass midnight: second 86399 plus 1500000 microseconds gives 86400, so one more
  // day, second 0 and 500000 microseconds left.
  days += secondOfDay / kSecondsPerDay;
  secondOfDay %= kSecondsPerDay;
  const detail::CivilDate date = detail::civilFromDays(days);
  // The text form has four digits for the year, so other years could not be printed in 25
  // characters.
  if (date.year < 0 || date.year > 9999) {
    throw DateTimeException("CIMDateTime: " + std::to_string(dt.get()) +
                            " seconds is outside the years 0000-9999");
  }
  m_interval = false;
  m_year = static_cast<UInt32>(date.year);
  m_month = date.month;
  m_day = date.day;
  m_hours = static_cast<UInt32>(secondOfDay / 3600);
  m_minutes = static_cast<UInt32>(secondOfDay / 60 % 60);
  m_seconds = static_cast<UInt32>(secondOfDay % 60);
  m_microseconds = dt.getMicroseconds() % 1000000;
}

String CIMDateTime::toString() const {
  char buffer[64];
  if (m_interval) {
    std::snprintf(buffer, sizeof buffer, "%08u%02u%02u%02u.%06u:000", m_days, m_hours, m_minutes,
                  m_seconds, m_microseconds);
  } else {
    // The sign is printed apart from the magnitude, so -60 gives "-060"; an offset read from
    // "-000" prints as "+000".
    const char sign = m_utcOffset < 0 ? '-' : '+';
    const UInt32 offset = static_cast<UInt32>(m_utcOffset < 0 ? -m_utcOffset : m_utcOffset);
    std::snprintf(buffer, sizeof buffer, "%04u%02u%02u%02u%02u%02u.%06u%c%03u", m_year, m_month,
                  m_day, m_hours, m_minutes, m_seconds, m_microseconds, sign, offset);
  }
  return String(buffer);
}

// The text gives local time at m_utcOffset minutes east of UTC, so UTC is the
// local time minus the offset.
DateTime CIMDateTime::toDateTime() const {
  if (m_interval) {
    throw DateTimeException("CIMDateTime::toDateTime: " + toString().toStdString() +
                            " is an interval, not a point in time");
  }
  const std::int64_t days = detail::daysFromCivil({m_year, m_month, m_day});
  // The sum may leave the local day: 00:30 at +060 gives 1800 - 3600 = -1800, which is 23:30 UTC
  // on the day before.
  const std::int64_t seconds = days * kSecondsPerDay + m_hours * 3600 + m_minutes * 60 + m_seconds -
                               static_cast<std::int64_t>(m_utcOffset) * 60;
  return DateTime(static_cast<std::time_t>(seconds), m_microseconds);
}

bool operator==(const CIMDateTime& a, const CIMDateTime& b) {
  if (a.m_interval != b.m_interval) return false;
  if (a.m_hours != b.m_hours || a.m_minutes != b.m_minutes || a.m_seconds != b.m_seconds ||
      a.m_microseconds != b.m_microseconds) {
    return false;
  }
  if (a.m_interval) return a.m_days == b.m_days;
  // Offsets are compared as they stand, so 13:00 at +060 and 12:00 at +000 are unequal although
  // they are the same instant.
  return a.m_year == b.m_year && a.m_month == b.m_month && a.m_day == b.m_day &&
         a.m_utcOffset == b.m_utcOffset;
}

}  // namespace cim
