// Every kind of value comes back exactly as it was stored: each CIM type as
// scalar and array, NULLs with their declared type, references with nested
// keys, embedded instances and strings of awkward bytes; also the order of
// properties.

#include <gtest/gtest.h>

#include <limits>

#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

// The label doubles as the key of the stored instance in one test, and the property name is
// declared in one shared class, so both must be unique among the cases.
struct ValueCase {
  const char* what;
  CIMProperty property;
};

CIMObjectPath nestedReference() {
  CIMObjectPath left("Test_Element", "root/test");
  left.addKey("Name", CIMValue("l\"eft\\"));
  CIMObjectPath right("Test_Special", "root/test");
  right.addKey("Name", CIMValue("r"));
  // An unsigned literal, so the nested key is a number beside the string key Name.
  right.addKey("Serial", CIMValue(3u));
  CIMObjectPath link("Test_Link", "root/test");
  link.addKey("Left", CIMValue(left));
  link.addKey("Right", CIMValue(right));
  return link;
}

CIMInstance embeddedInstance() {
  CIMInstance inner("Test_Element");
  inner.setProperty("Name", CIMValue("inner <&>"));
  // A NULL made from CIMNULL carries no type of its own, so the type is given separately and must
  // survive inside the embedded instance.
  inner.setProperty(CIMProperty("Count", CIMValue(CIMNULL), CIMDataType::UINT16));
  CIMInstance outer("Test_Special");
  outer.setProperty("Name", CIMValue("outer"));
  // Puts an array of instances into an instance, so storing has to recurse more than one level.
  outer.setProperty("Note", CIMValue(Array<CIMInstance>{inner}));
  return outer;
}

// For the NULL cases the declared type is the only content, and so the only thing that can get
// lost.
CIMProperty nullOf(const char* name, CIMDataType type) {
  return CIMProperty(name, CIMValue(CIMNULL), type);
}

std::vector<ValueCase> valueCases() {
  // The explicit length keeps all three bytes; read as a C string, the literal would end after the
  // a.
  const String withNul("a\0b", 3);
  // Values sit where a conversion would show. 0.1 has no exact binary form, so text with too few
  // digits returns another number; the denormal vanishes if rounded to zero. 1ull << 63 is one
  // above the largest signed 64-bit value. The timestamps include a leap day, an offset of -720
  // minutes and a date before 1970. The empty string, the empty array and NULL are separate cases
  // because a store could easily merge them.
  return {
      {"uint8 extremes", CIMProperty("U8", CIMValue(Array<UInt8>{0, 255}))},
      {"uint8", CIMProperty("U8s", CIMValue(UInt8(200)))},
      {"sint8", CIMProperty("S8", CIMValue(Int8(-128)))},
      {"uint16", CIMProperty("U16", CIMValue(UInt16(65535)))},
      {"sint16", CIMProperty("S16", CIMValue(Int16(-32768)))},
      {"uint32", CIMProperty("U32", CIMValue(UInt32(4294967295u)))},
      {"sint32", CIMProperty("S32", CIMValue(std::numeric_limits<Int32>::min()))},
      {"uint64", CIMProperty("U64", CIMValue(std::numeric_limits<UInt64>::max()))},
      {"sint64", CIMProperty("S64", CIMValue(std::numeric_limits<Int64>::min()))},
      {"real32", CIMProperty("R32", CIMValue(Real32(-1.17549435e-38f)))},
      {"real32 denormal", CIMProperty("R32d", CIMValue(std::numeric_limits<Real32>::denorm_min()))},
      {"real64", CIMProperty("R64", CIMValue(0.1))},
      {"real64 large", CIMProperty("R64l", CIMValue(-1.7976931348623157e308))},
      {"boolean true", CIMProperty("B1", CIMValue(true))},
      {"boolean false", CIMProperty("B0", CIMValue(false))},
      {"char16", CIMProperty("C16", CIMValue(Char16(0x263a)))},
      {"datetime timestamp", CIMProperty("DT", CIMValue(CIMDateTime("20240229235959.999999-720")))},
      {"datetime interval", CIMProperty("DI", CIMValue(CIMDateTime("99999999235959.000001:000")))},
      {"empty string", CIMProperty("Sempty", CIMValue(""))},
      {"markup characters and quotes",
       CIMProperty("Smarkup", CIMValue("<a href=\"x\">&amp;'</a>"))},
      {"newlines, tabs and carriage returns",
       CIMProperty("Slines", CIMValue("one\ntwo\r\n\tthree\n"))},
      {"an embedded NUL", CIMProperty("Snul", CIMValue(withNul))},
      {"non-ASCII UTF-8", CIMProperty("Sutf8", CIMValue("Grüße, ☃, 𝄞, 日本"))},
      {"bytes that are not UTF-8", CIMProperty("Sraw", CIMValue("\xff\xfe\x80"))},
      {"reference with nested reference keys", CIMProperty("Ref", CIMValue(nestedReference()))},
      {"reference to a remote host",
       CIMProperty("RefHost",
                   CIMValue(CIMObjectPath("Test_Element", "root/x").setHost("cimom.example")))},
      {"embedded instance holding embedded instances",
       CIMProperty("Emb", CIMValue(embeddedInstance()))},
      {"sint8 array", CIMProperty("S8a", CIMValue(Array<Int8>{-1, 0, 127}))},
      {"uint16 array", CIMProperty("U16a", CIMValue(Array<UInt16>{1, 65535}))},
      {"sint16 array", CIMProperty("S16a", CIMValue(Array<Int16>{-2, 2}))},
      {"uint32 array", CIMProperty("U32a", CIMValue(Array<UInt32>{0, 7}))},
      {"sint32 array", CIMProperty("S32a", CIMValue(Array<Int32>{-7}))},
      {"uint64 array", CIMProperty("U64a", CIMValue(Array<UInt64>{1ull << 63}))},
      {"sint64 array", CIMProperty("S64a", CIMValue(Array<Int64>{-(1ll << 62), 5}))},
      {"real32 array", CIMProperty("R32a", CIMValue(Array<Real32>{0.5f, -3.25f}))},
      {"real64 array", CIMProperty("R64a", CIMValue(Array<Real64>{1e-300, 2.5}))},
      {"boolean array", CIMProperty("Ba", CIMValue(Array<Bool>{true, false, true}))},
      {"char16 array", CIMProperty("C16a", CIMValue(Array<Char16>{Char16(65), Char16(0xffff)}))},
      {"string array with separators and empty strings",
       CIMProperty("Sa", CIMValue(StringArray{"", "a,b", "\"q\"", withNul, ""}))},
      {"datetime array",
       CIMProperty("DTa", CIMValue(Array<CIMDateTime>{CIMDateTime("19691231235959.000000+000"),
                                                      CIMDateTime("00000001000000.000000:000")}))},
      {"reference array",
       CIMProperty("Refa", CIMValue(Array<CIMObjectPath>{nestedReference(),
                                                         CIMObjectPath("Test_Element")}))},
      {"embedded instance array",
       CIMProperty("Emba",
                   CIMValue(Array<CIMInstance>{embeddedInstance(), CIMInstance("Test_Element")}))},
      {"empty array", CIMProperty("U16e", CIMValue(Array<UInt16>{}))},
      {"NULL uint16", nullOf("Nu16", CIMDataType::UINT16)},
      {"NULL string array", nullOf("Nsa", CIMDataType(CIMDataType::STRING, true))},
      {"NULL reference", nullOf("Nref", CIMDataType::REFERENCE)},
      {"NULL datetime", nullOf("Ndt", CIMDataType::DATETIME)},
      {"NULL embedded instance", nullOf("Nemb", CIMDataType::EMBEDDEDINSTANCE)},
  };
}

// Test_Values: [Key] string Id, and one property per case, declared with the
// case's type.
CIMClass valuesClass() {
  // Built from the same list the tests send, so a new case is declared without a change here.
  CIMClass cls("Test_Values");
  cls.addProperty(declare("Id", CIMDataType::STRING, true));
  for (const ValueCase& c : valueCases()) {
    // The type comes from the property, not from its value, so the NULL cases are declared
    // correctly too.
    cls.addProperty(declare(c.property.getName().toString().c_str(), c.property.getDataType()));
  }
  return cls;
}

class ValueRoundTripTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The class must be declared before a test creates its first instance; SetUp of the base comes
    // first because it provides the handle.
    m_handle->addClasses(kNameSpace, {valuesClass()});
  }
};
VELA_BOTH_BACKENDS(ValueRoundTripTest);

TEST_P(ValueRoundTripTest, EachValueComesBackExactly) {
  for (const ValueCase& c : valueCases()) {
    CIMInstance sent("Test_Values");
    // One instance per case, told apart by the label. Two cases with the same label would collide
    // on the key.
    sent.setProperty("Id", CIMValue(c.what));
    sent.setProperty(c.property);
    m_client->createInstance(sent);
  }
  // Opened after all the creates, so the values are read back through reopen() and not from the
  // objects sent.
  CIMClient reader(reopen(), kNameSpace);
  for (const ValueCase& c : valueCases()) {
    SCOPED_TRACE(c.what);
    CIMObjectPath path("Test_Values");
    path.addKey("Id", CIMValue(c.what));
    CIMInstance got = reader.getInstance(path);
    // Only what was sent may come back: the key and one property, without the other declared
    // properties filled in as NULL. The index 1 below relies on this size and on the key having
    // been sent first.
    ASSERT_EQ(got.getProperties().size(), 2u);
    const CIMProperty& p = got.getProperties()[1];
    EXPECT_EQ(p, c.property) << p.getValue().toString();
    // Type and text are compared on their own as well, so the test does not depend on what
    // equality of properties covers. For a NULL, the type is what matters.
    EXPECT_EQ(p.getDataType(), c.property.getDataType());
    EXPECT_EQ(p.getValue().toString(), c.property.getValue().toString());
  }
}

TEST_P(ValueRoundTripTest, AllValuesInOneInstanceKeepTheirOrder) {
  CIMInstance sent("Test_Values");
  std::vector<ValueCase> cases = valueCases();
  // Sent in reverse declaration order, key in the middle: the order sent is kept.
  for (std::size_t i = cases.size(); i-- > 0;) {
    // With three cases the order sent is case 2, Id, case 1, case 0: at i = 1, which is 3 / 2, the
    // key goes in just before that case.
    if (i == cases.size() / 2) sent.setProperty("Id", CIMValue("all"));
    sent.setProperty(cases[i].property);
  }
  CIMObjectPath path = m_client->createInstance(sent);

  CIMClient reader(reopen(), kNameSpace);
  CIMInstance got = reader.getInstance(path);
  // Compares with the instance as it was sent, not as it was declared.
  EXPECT_EQ(got, sent);
  CIMInstanceEnumeration all = reader.enumInstancesE("Test_Values");
  // Listing must deliver the same full instance as the read by path, and exactly one, since
  // nothing else of this class was created.
  ASSERT_EQ(all.numberOfElements(), 1u);
  EXPECT_EQ(all.nextElement(), sent);
}

TEST_P(ValueRoundTripTest, ModifiedValuesComeBackExactly) {
  CIMInstance sent("Test_Values");
  sent.setProperty("Id", CIMValue("m"));
  // Gives one property a value beforehand, so the modify has to replace this one and add all the
  // others.
  sent.setProperty("Sutf8", CIMValue("before"));
  CIMObjectPath path = m_client->createInstance(sent);
  CIMInstance changed = m_client->getInstance(path);
  // Starts from the stored instance, so the key stays as it is and Sutf8 is overwritten in place
  // of "before".
  for (const ValueCase& c : valueCases()) changed.setProperty(c.property);
  m_client->modifyInstance(changed);

  CIMClient reader(reopen(), kNameSpace);
  EXPECT_EQ(reader.getInstance(path), changed);
}

// Values of another form than declared that the repository accepts.
TEST_P(ValueRoundTripTest, UntypedNumbersTakeTheDeclaredTypeAndEmbeddedStringsTakeInstances) {
  CIMClass cls("Test_Lenient");
  cls.addProperty(declare("Id", CIMDataType::UINT16, true));
  CIMPropertyDecl doc = declare("Doc", CIMDataType::STRING);
  // This qualifier marks the string property as a holder of instances. Without it, Doc would be a
  // plain string and the instance below a value of the wrong type.
  doc.addQualifier(CIMQualifier("EmbeddedInstance", CIMValue("Test_Element")));
  cls.addProperty(doc);
  m_handle->addClasses(kNameSpace, {cls});

  CIMInstance sent("Test_Lenient");
  // A number given as text, with no statement of its integer type; the key's declaration has to
  // supply uint16.
  sent.setProperty("Id", CIMValue::untypedNumeric("42"));
  sent.setProperty("Doc", CIMValue(element("e", 1)));
  CIMObjectPath path = m_client->createInstance(sent);

  // The path returned by the create must already carry the declared type, because the read below
  // looks the instance up with it.
  EXPECT_EQ(path.getKeyValue("Id").getType(), CIMDataType::UINT16);
  CIMInstance got = CIMClient(reopen(), kNameSpace).getInstance(path);
  EXPECT_EQ(got.getPropertyValue("Id"), CIMValue(UInt16(42)));
  // Asked separately from the equality above, so a stored value still marked as untyped cannot
  // pass unnoticed.
  EXPECT_FALSE(got.getPropertyValue("Id").isUntypedNumeric());
  // Comes back as an instance, not as its text, although the property is declared as a string.
  EXPECT_EQ(got.getPropertyValue("Doc"), CIMValue(element("e", 1)));
}

}  // namespace
}  // namespace embedded_test
