/*
 * Converts between calendar dates and day numbers using integer arithmetic alone. Both directions
 * count years from 1 March and split time into 400-year eras, so they must share the same era
 * length and the same 719468 offset to stay inverses of each other. The leap-year and month-length
 * queries take no part in the conversions.
 */
#include "types/CivilCalendar.h"

namespace cim {
namespace detail {

namespace {

// Floor division: the eras below must round towards minus infinity.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Integer division truncates towards zero, so -1 / 400 gives 0; the remainder is nonzero and the
  // signs differ, so q drops to -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
}

// The year is shifted to start on 1 March, so the leap day ends it; a 400-year
// era has exactly 146097 days.
std::int64_t daysFromCivil(const CivilDate& date) {
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;                                        // [0, 399]
  const std::int64_t shiftedMonth = date.month > 2 ? date.month - 3 : date.month + 9;  // [0, 11]
  // The division yields the days before the month: 0 for March, 31 for April, 61 for May.
  const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + date.day - 1;          // [0, 365]
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;  // [0, 146096]
  // Leap days are removed before dividing by 365. On an era's last day 146096 - 100 + 4 - 1 =
  // 145999 gives year 399; without the last term it would give 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // [0, 11]
  CivilDate date;
  date.day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  date.month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  // January and February belong to the shifted year that began the March before, hence the added
  // 1.
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

}  // namespace detail
}  // namespace cim
