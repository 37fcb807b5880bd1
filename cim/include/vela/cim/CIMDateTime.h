#ifndef VELA_CIM_CIMDATETIME_H
#define VELA_CIM_CIMDATETIME_H

#include <ctime>

#include "vela/cim/Export.h"
#include "vela/cim/String.h"
#include "vela/cim/Types.h"

namespace cim {

// A point in time as seconds since 1970-01-01 00:00:00 UTC; negative before.
class VELA_CIM_EXPORT DateTime {
 public:
  DateTime() : m_seconds(0), m_microseconds(0) {}
  explicit DateTime(std::time_t seconds, UInt32 microseconds = 0)
      : m_seconds(seconds), m_microseconds(microseconds) {}
  std::time_t get() const { return m_seconds; }
  UInt32 getMicroseconds() const { return m_microseconds; }

 private:
  std::time_t m_seconds;
  UInt32 m_microseconds;
};

// A CIM datetime in its 25-character text form: a timestamp
// "yyyymmddhhmmss.mmmmmmsUUU" (s is '+' or '-', UUU the offset from UTC in
// minutes) or an interval "ddddddddhhmmss.mmmmmm:000". Character 21 (':' or a
// sign) tells them apart.
class VELA_CIM_EXPORT CIMDateTime {
 public:
  // The interval of zero length.
  CIMDateTime();
  // Throws: DateTimeException if `text` is not one of the two forms, or a field
  // is out of range (month 13, minute 60, ...).
  explicit CIMDateTime(const String& text);
  // The UTC timestamp of `dt` (offset +000). Throws: DateTimeException when
  // the instant falls outside the years 0000-9999.
  explicit CIMDateTime(const DateTime& dt);

  bool isInterval() const { return m_interval; }
  // The 25-character form, exactly as parsed.
  String toString() const;
  // The UTC instant, offset applied. Throws: DateTimeException for an interval.
  DateTime toDateTime() const;

  UInt32 getYear() const { return m_year; }
  UInt32 getMonth() const { return m_month; }
  UInt32 getDay() const { return m_day; }
  UInt32 getDays() const { return m_days; }
  UInt32 getHours() const { return m_hours; }
  UInt32 getMinutes() const { return m_minutes; }
  UInt32 getSeconds() const { return m_seconds; }
  UInt32 getMicroSeconds() const { return m_microseconds; }
  // Offset from UTC in minutes (timestamps only).
  Int32 getUtcOffset() const { return m_utcOffset; }

  // Same form and same fields.
  friend VELA_CIM_EXPORT bool operator==(const CIMDateTime& a, const CIMDateTime& b);
  friend bool operator!=(const CIMDateTime& a, const CIMDateTime& b) { return !(a == b); }

 private:
  bool m_interval;
  UInt32 m_year, m_month, m_day;  // timestamps
  UInt32 m_days;                  // intervals
  UInt32 m_hours, m_minutes, m_seconds, m_microseconds;
  Int32 m_utcOffset;
};

}  // namespace cim

#endif
