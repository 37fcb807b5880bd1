/*
 * Checks the 25-character CIM datetime text in its two forms, a timestamp with a UTC offset and an
 * interval of days, and its conversion to and from DateTime. Tables of texts are parsed, printed
 * back, turned into instants or compared, and malformed ones must throw DateTimeException. The
 * table of instants serves both directions of the conversion. An interval can be parsed, printed
 * and compared but has no instant.
 */
#include "vela/cim/CIMDateTime.h"

#include <gtest/gtest.h>

#include <string>

#include "vela/cim/Exception.h"

namespace cim {
namespace {

// The expected fields of one text. yearOrDays holds the year of a timestamp or the day count of an
// interval, and offset is in minutes. An interval's month, day and offset are left at 0 and not
// compared.
struct ValidCase {
  const char* text;
  bool interval;
  UInt32 yearOrDays, month, day, hours, minutes, seconds, microseconds;
  Int32 offset;
};

// A timestamp has fourteen digits, a dot, six digits of microseconds, then a sign and three digits
// of offset. An interval spends the first eight digits on days and ends in ":000":
// "00000012030405.000006:000" is 12 days, 3 hours, 4 minutes, 5 seconds and 6 microseconds.
const ValidCase kValid[] = {
    {"20240229235959.999999+000", false, 2024, 2, 29, 23, 59, 59, 999999, 0},
    {"19700101000000.000000-300", false, 1970, 1, 1, 0, 0, 0, 0, -300},
    {"00010101000000.000001+999", false, 1, 1, 1, 0, 0, 0, 1, 999},
    {"20000229120000.000000+060", false, 2000, 2, 29, 12, 0, 0, 0, 60},
    {"99991231235959.999999-999", false, 9999, 12, 31, 23, 59, 59, 999999, -999},
    {"20230430000000.000000+000", false, 2023, 4, 30, 0, 0, 0, 0, 0},
    {"00000000000000.000000:000", true, 0, 0, 0, 0, 0, 0, 0, 0},
    {"99999999235959.999999:000", true, 99999999, 0, 0, 23, 59, 59, 999999, 0},
    {"00000012030405.000006:000", true, 12, 0, 0, 3, 4, 5, 6, 0},
};

TEST(CIMDateTimeTest, ParsesBothFormsAndPrintsThemBack) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.text);
    const CIMDateTime dt{String(c.text)};
    EXPECT_EQ(dt.isInterval(), c.interval);
    EXPECT_EQ(c.interval ? dt.getDays() : dt.getYear(), c.yearOrDays);
    if (!c.interval) {
      EXPECT_EQ(dt.getMonth(), c.month);
      EXPECT_EQ(dt.getDay(), c.day);
      EXPECT_EQ(dt.getUtcOffset(), c.offset);
    }
    EXPECT_EQ(dt.getHours(), c.hours);
    EXPECT_EQ(dt.getMinutes(), c.minutes);
    EXPECT_EQ(dt.getSeconds(), c.seconds);
    EXPECT_EQ(dt.getMicroSeconds(), c.microseconds);
    // Printing has to restore the input exactly, so the offset is kept as given and the time is
    // not shifted to UTC.
    EXPECT_EQ(dt.toString(), String(c.text));
  }
}

struct MalformedCase {
  const char* what;
  const char* text;
};

// Apart from the empty text and the two length cases, the rows keep the full 25 characters, so a
// length check alone cannot reject them. 1900 is refused as a leap year because it divides by 100
// but not by 400, while 2000 passes in kValid. Second 60 is refused, so a leap second cannot be
// written.
const MalformedCase kMalformed[] = {
    {"empty", ""},
    {"24 characters", "20240101000000.000000+00"},
    {"26 characters", "20240101000000.000000+0000"},
    {"letter in the year", "2O240101000000.000000+000"},
    {"space in the minutes", "202401010 0000.000000+000"},
    {"sign inside a number", "2024010100000-.000000+000"},
    {"no dot at 14", "20240101000000,000000+000"},
    {"dot moved", "2024010100000.0000000+000"},
    {"letter in the microseconds", "20240101000000.00000x+000"},
    {"neither sign nor colon at 21", "20240101000000.000000 000"},
    {"letter in the offset", "20240101000000.000000+0a0"},
    {"month 00", "20240001000000.000000+000"},
    {"month 13", "20241301000000.000000+000"},
    {"day 00", "20240100000000.000000+000"},
    {"day 32", "20240132000000.000000+000"},
    {"April 31", "20240431000000.000000+000"},
    {"February 30", "20240230000000.000000+000"},
    {"February 29 outside a leap year", "20230229000000.000000+000"},
    {"February 29 of 1900, not a leap year", "19000229000000.000000+000"},
    {"hour 24", "20240101240000.000000+000"},
    {"minute 60", "20240101006000.000000+000"},
    {"second 60", "20240101000060.000000+000"},
    {"interval ending in another number", "00000001000000.000000:001"},
    {"interval ending in letters", "00000001000000.000000:abc"},
    {"interval hour 24", "00000001240000.000000:000"},
    {"interval minute 60", "00000001006000.000000:000"},
    {"interval with a letter in the days", "0000000a000000.000000:000"},
    {"wildcards", "2024**01000000.000000+000"},
};

TEST(CIMDateTimeTest, MalformedTextThrowsDateTimeException) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(CIMDateTime{String(c.text)}, DateTimeException);
  }
}

// Equality compares fields and not text, and both spellings of the offset give the number 0.
TEST(CIMDateTimeTest, MinusZeroOffsetIsUtc) {
  const CIMDateTime dt(String("20240101000000.000000-000"));
  EXPECT_EQ(dt.getUtcOffset(), 0);
  EXPECT_EQ(dt, CIMDateTime(String("20240101000000.000000+000")));
}

// A default object is a zero-length interval and not a moment such as 1970, so it cannot be
// converted to a DateTime.
TEST(CIMDateTimeTest, DefaultIsTheZeroInterval) {
  EXPECT_TRUE(CIMDateTime().isInterval());
  EXPECT_EQ(CIMDateTime().toString(), String("00000000000000.000000:000"));
}

struct InstantCase {
  const char* text;
  std::time_t seconds;
  UInt32 microseconds;
};

// The offset is subtracted to reach UTC: 01:00:00+060 is 3600 - 60 * 60 = 0, and midnight at -999
// is 0 + 999 * 60 = 59940. The row of 2038 is one second past the signed 32-bit range, so the
// table needs a 64-bit time_t.
const InstantCase kInstants[] = {
    {"19700101000000.000000+000", 0, 0},
    {"19691231235959.000000+000", -1, 0},
    {"19691231000000.000000+000", -86400, 0},
    {"19700101010000.000000+060", 0, 0},
    {"19700101000000.000000+060", -3600, 0},
    {"19691231230000.000000-060", 0, 0},
    {"19700101000000.000000-999", 59940, 0},
    {"20000301000000.000000+000", 951868800, 0},
    {"20240229120000.500000+000", 1709208000, 500000},
    {"20380119031408.000000+000", 2147483648LL, 0},
    {"19000101000000.000000+000", -2208988800LL, 0},
    {"16000229000000.000000+000", -11670998400LL, 0},
    {"00010101000000.000000+000", -62135596800LL, 0},
    {"99991231235959.999999+000", 253402300799LL, 999999},
};

TEST(CIMDateTimeTest, ToDateTimeAppliesTheOffset) {
  for (const InstantCase& c : kInstants) {
    SCOPED_TRACE(c.text);
    const DateTime dt = CIMDateTime(String(c.text)).toDateTime();
    EXPECT_EQ(dt.get(), c.seconds);
    EXPECT_EQ(dt.getMicroseconds(), c.microseconds);
  }
}

// Only the numbers are compared here. The texts cannot be, since a row written with +060 comes
// back with offset 0.
TEST(CIMDateTimeTest, UtcTimestampsRoundTripThroughDateTime) {
  for (const InstantCase& c : kInstants) {
    SCOPED_TRACE(c.text);
    const CIMDateTime utc{DateTime(c.seconds, c.microseconds)};
    EXPECT_FALSE(utc.isInterval());
    EXPECT_EQ(utc.getUtcOffset(), 0);
    EXPECT_EQ(utc.toDateTime().get(), c.seconds);
    EXPECT_EQ(utc.toDateTime().getMicroseconds(), c.microseconds);
  }
}

TEST(CIMDateTimeTest, FromDateTimeBuildsTheUtcText) {
  EXPECT_EQ(CIMDateTime(DateTime(0)).toString(), String("19700101000000.000000+000"));
  EXPECT_EQ(CIMDateTime(DateTime(-1)).toString(), String("19691231235959.000000+000"));
  EXPECT_EQ(CIMDateTime(DateTime(951782400, 42)).toString(), String("20000229000000.000042+000"));
  EXPECT_EQ(CIMDateTime(DateTime(1709251199)).toString(), String("20240229235959.000000+000"));
}

// The first value is one second after the last instant in kInstants, so it falls in the year
// 10000. The second is one second before the year 0000 starts. Neither year fits the four digits
// of the text.
TEST(CIMDateTimeTest, FromDateTimeOutsideFourDigitYearsThrows) {
  EXPECT_THROW(CIMDateTime(DateTime(253402300800LL)), DateTimeException);
  EXPECT_THROW(CIMDateTime(DateTime(-62167219201LL)), DateTimeException);
}

TEST(CIMDateTimeTest, IntervalHasNoInstant) {
  EXPECT_THROW(CIMDateTime().toDateTime(), DateTimeException);
  EXPECT_THROW(CIMDateTime(String("00000001000000.000000:000")).toDateTime(), DateTimeException);
}

struct EqCase {
  const char* a;
  const char* b;
  bool equal;
};

// The third pair names the same moment, 01:00 at +060 being midnight UTC, yet is unequal; compare
// the results of toDateTime to ask about moments. The last pair has the same digits read in two
// ways, 101 days against January 1 of the year 0000.
const EqCase kEq[] = {
    {"20240101000000.000000+000", "20240101000000.000000+000", true},
    {"20240101000000.000000+000", "20240101000000.000001+000", false},
    {"20240101000000.000000+000", "20240101010000.000000+060", false},
    {"00000001000000.000000:000", "00000001000000.000000:000", true},
    {"00000001000000.000000:000", "00000002000000.000000:000", false},
    {"00000101000000.000000:000", "00000101000000.000000+000", false},
};

TEST(CIMDateTimeTest, EqualityComparesFormAndFields) {
  for (const EqCase& c : kEq) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CIMDateTime(String(c.a)) == CIMDateTime(String(c.b)), c.equal);
    EXPECT_EQ(CIMDateTime(String(c.a)) != CIMDateTime(String(c.b)), !c.equal);
  }
}

}  // namespace
}  // namespace cim
