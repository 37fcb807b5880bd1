#ifndef VELA_CIM_TYPES_CIVILCALENDAR_H
#define VELA_CIM_TYPES_CIVILCALENDAR_H

#include <cstdint>

namespace cim {
namespace detail {

// Proleptic Gregorian calendar arithmetic on day numbers, day 0 being
// 1970-01-01. Written out rather than using timegm/gmtime so that dates before
// 1970 and the process time zone never matter.

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

bool isLeapYear(std::int64_t year);
// Requires: 1 <= month <= 12.
unsigned daysInMonth(std::int64_t year, unsigned month);
// Days from 1970-01-01 to `date`; negative before. Requires: a valid date.
std::int64_t daysFromCivil(const CivilDate& date);
// The inverse of daysFromCivil.
CivilDate civilFromDays(std::int64_t days);

}  // namespace detail
}  // namespace cim

#endif
