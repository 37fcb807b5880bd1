/*
 * Checks the functions that read one typed property from a CIMInstance: their defaults,
 * conversions and errors. A table wraps each reader so that it returns text, and several tests
 * pick readers from it by name, so a case must spell the name as the table does. A missing or null
 * property gives the default, and a value of another type throws ValueCastException. The time
 * reader is the exception: it answers -1 for a value that is not a datetime. Instances are built
 * in memory, without a repository.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <vela/cim/CIMDateTime.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/Exception.h>
#include <vela/policy/PropertyReaders.h>

using namespace cim;

namespace {

// Each reader, rendered as text so one table covers all ten.
struct Reader {
  const char* name;
  // Reads the property named "P", which withP() sets.
  std::function<std::string(const CIMInstance&)> read;
  // The text expected when "P" is absent or null.
  const char* defaultText;
};

const Reader kReaders[] = {
    {"object path",
     [](const CIMInstance& i) {
       // The default is an empty path rather than a null one, so the text has to tell the two
       // apart.
       CIMObjectPath p = getCIMObjectPathValue(i, "P");
       return std::string(p ? (p.isEmpty() ? "empty" : "set") : "null");
     },
     "empty"},
    {"real64", [](const CIMInstance& i) { return std::to_string(getCIMReal64Value(i, "P")); },
     "0.000000"},
    {"real32", [](const CIMInstance& i) { return std::to_string(getCIMReal32Value(i, "P")); },
     "0.000000"},
    {"uint32", [](const CIMInstance& i) { return std::to_string(getCIMUInt32Value(i, "P")); }, "0"},
    {"uint16", [](const CIMInstance& i) { return std::to_string(getCIMUInt16Value(i, "P")); }, "0"},
    {"uint64", [](const CIMInstance& i) { return std::to_string(getCIMUInt64Value(i, "P")); }, "0"},
    {"time", [](const CIMInstance& i) { return std::to_string(getCIMTimeValue(i, "P")); }, "-1"},
    {"string", [](const CIMInstance& i) { return getCIMStringValue(i, "P").toStdString(); }, ""},
    {"bool", [](const CIMInstance& i) { return getCIMBoolValue(i, "P").toString().toStdString(); },
     "false"},
    {"string array",
     [](const CIMInstance& i) { return getCIMStringArrayValue(i, "P", 0).toStdString(); }, ""},
};

// The unrelated property goes in first, so a reader that took whatever comes first, instead of
// looking up the name, would be caught.
CIMInstance withP(const CIMValue& v) {
  CIMInstance instance("X");
  instance.setProperty("Other", CIMValue("unrelated"));
  instance.setProperty("P", v);
  return instance;
}

}  // namespace

TEST(PropertyReadersTest, AbsentAndNullPropertiesGiveTheDefault) {
  CIMInstance absent("X");
  absent.setProperty("Other", CIMValue("unrelated"));
  // Here "P" exists and holds null, which must read the same as no "P" at all.
  CIMInstance null = withP(CIMValue(CIMNULL));
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.read(absent), r.defaultText);
    EXPECT_EQ(r.read(null), r.defaultText);
  }
}

TEST(PropertyReadersTest, PresentValuesConvert) {
  struct Case {
    const char* reader;
    CIMValue value;
    std::string expected;
  };
  CIMObjectPath path("Vantrel_X");
  path.addKey("Name", CIMValue("a"));
  // The integers are large on purpose: 4000000000 does not fit a signed 32-bit type, and
  // 18446744073709551615 is the top of the unsigned 64-bit range, so a detour through a narrower
  // or signed type would change them. The datetime is one minute past the epoch in UTC, hence 60.
  const Case cases[] = {
      {"object path", CIMValue(path), "set"},
      {"real64", CIMValue(2.5), std::to_string(2.5)},
      {"real32", CIMValue(1.5f), std::to_string(1.5f)},
      {"uint32", CIMValue(4000000000u), "4000000000"},
      {"uint16", CIMValue(static_cast<UInt16>(65535)), "65535"},
      {"uint64", CIMValue(static_cast<UInt64>(18446744073709551615ull)), "18446744073709551615"},
      {"time", CIMValue(CIMDateTime(String("19700101000100.000000+000"))), "60"},
      {"string", CIMValue("a<b&\"c\"\n\xc3\xa9"), "a<b&\"c\"\n\xc3\xa9"},
      {"bool", CIMValue(true), "true"},
      {"bool", CIMValue(false), "false"},
      {"string array", CIMValue(StringArray{"first", "second"}), "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    const Reader* reader = nullptr;
    for (const Reader& r : kReaders) {
      if (std::string(r.name) == c.reader) reader = &r;
    }
    // Stops on a case whose name matches no table entry, before the pointer is used.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->read(withP(c.value)), c.expected);
  }
}

TEST(PropertyReadersTest, ConversionErrorsReachTheCaller) {
  // A value of another type goes to the strict conversion, whose error is
  // not a CIM status error and is not swallowed, not even by the uint64
  // reader.
  struct Case {
    const char* reader;
    CIMValue value;
  };
  // The types must match exactly. The number 5 fits every integer type, yet as a uint32 value it
  // is refused by both the uint16 and the uint64 reader: nothing is narrowed or widened. The time
  // reader has no row because it does not throw on another type.
  const Case cases[] = {
      {"uint16", CIMValue(5u)},
      {"uint16", CIMValue("5")},
      {"uint32", CIMValue(static_cast<UInt16>(5))},
      {"uint64", CIMValue("not a number")},
      {"uint64", CIMValue(5u)},
      {"string", CIMValue(true)},
      {"bool", CIMValue("true")},
      {"real64", CIMValue(1.5f)},
      {"real32", CIMValue(1.5)},
      {"string array", CIMValue("scalar")},
      {"object path", CIMValue("not a reference")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    for (const Reader& r : kReaders) {
      if (std::string(r.name) != c.reader) continue;
      CIMInstance instance = withP(c.value);
      EXPECT_THROW(r.read(instance), ValueCastException);
      // Reads once more to look at the error from the caller's side. Handlers are tried in order,
      // so the one for CIMException has to stand before the general one.
      try {
        r.read(instance);
      } catch (const CIMException&) {
        ADD_FAILURE() << "a conversion error must not be a CIMException";
      } catch (const std::exception&) {
      }
    }
  }
}

// CIM property names are case-insensitive, so a caller's spelling need not match the stored one.
TEST(PropertyReadersTest, PropertyNamesMatchIgnoringCase) {
  CIMInstance instance("X");
  instance.setProperty("GroupNumber", CIMValue(static_cast<UInt16>(7)));
  EXPECT_EQ(getCIMUInt16Value(instance, "groupnumber"), 7);
}

TEST(PropertyReadersTest, TimeValueEdgeCases) {
  struct Case {
    const char* what;
    CIMValue value;
    std::time_t expected;
  };
  // The offset at the end counts minutes: 01:00 at +060 is 00:00 UTC, which gives 0. A result of
  // -1 can mean a real time as well as no usable value, so callers cannot tell these apart.
  const Case cases[] = {
      {"the epoch", CIMValue(CIMDateTime(String("19700101000000.000000+000"))), 0},
      {"one second before the epoch, same as a missing value",
       CIMValue(CIMDateTime(String("19691231235959.000000+000"))), -1},
      {"an offset is applied", CIMValue(CIMDateTime(String("19700101010000.000000+060"))), 0},
      {"a string holding a datetime is not converted", CIMValue("19700101000100.000000+000"), -1},
      {"a number is not converted", CIMValue(60u), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(getCIMTimeValue(withP(c.value), "P"), c.expected);
  }
  // The colon marks an interval, here one day long. It is a datetime value but no point in time,
  // so it throws instead of giving -1.
  EXPECT_THROW(
      getCIMTimeValue(withP(CIMValue(CIMDateTime(String("00000001000000.000000:000")))), "P"),
      DateTimeException);
}

TEST(PropertyReadersTest, StringArrayIndexing) {
  CIMInstance three = withP(CIMValue(StringArray{"a", "b", "c"}));
  EXPECT_EQ(getCIMStringArrayValue(three, "P", 0), "a");
  EXPECT_EQ(getCIMStringArrayValue(three, "P", 1), "b");
  EXPECT_EQ(getCIMStringArrayValue(three, "P", 2), "c");
  // Index 3 is the first past the end of three elements. Any index out of range gives an empty
  // string, just like a missing property; the huge one would show an index taken as signed.
  EXPECT_EQ(getCIMStringArrayValue(three, "P", 3), "");
  EXPECT_EQ(getCIMStringArrayValue(three, "P", 4000000000u), "");
  EXPECT_EQ(getCIMStringArrayValue(withP(CIMValue(StringArray{})), "P", 0), "");
}
