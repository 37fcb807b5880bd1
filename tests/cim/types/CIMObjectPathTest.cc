/*
 * Checks the object path, which names a CIM instance by host, namespace, class and keys. A path
 * has a null state, distinct from the empty one: reading a part of a null path throws, and setting
 * a part makes it usable again. Small builders and tables of paths feed the tests for these
 * states, for key handling, for equality and for the text form.
 */
#include "vela/cim/CIMObjectPath.h"

#include <gtest/gtest.h>

#include <functional>

#include "vela/cim/Exception.h"

namespace cim {
namespace {

// Takes the namespace first, the reverse of the constructor. Both are plain strings, so swapped
// arguments would compile without a word.
CIMObjectPath path(const char* ns, const char* cls) { return CIMObjectPath(cls, ns); }

// The path of a policy rule, as the library builds it.
CIMObjectPath rule(const char* name = "r1") {
  return path("root/policy", "Vela_PolicyRule")
      .addKey("SystemName", CIMValue("host1"))
      .addKey("Name", CIMValue(name));
}

TEST(CIMObjectPathTest, DefaultConstructedIsEmptyButNotNull) {
  const CIMObjectPath p;
  // The conversion to bool asks whether the path is null and not whether it has content, so an
  // empty path is true.
  EXPECT_TRUE(static_cast<bool>(p));
  EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(p.isEmpty());
  EXPECT_EQ(p.getClassName(), String(""));
  EXPECT_TRUE(p.getKeys().empty());
}

TEST(CIMObjectPathTest, CIMNULLAndSetNullMakeANullPath) {
  const CIMObjectPath made(CIMNULL);
  EXPECT_FALSE(static_cast<bool>(made));
  EXPECT_TRUE(made.isNull());
  // Null and empty exclude each other, so code that wants to skip both has to ask both questions.
  EXPECT_FALSE(made.isEmpty());

  CIMObjectPath cleared = rule();
  cleared.setNull();
  EXPECT_FALSE(static_cast<bool>(cleared));
  EXPECT_TRUE(cleared.isNull());
}

TEST(CIMObjectPathTest, PathWithClassIsNeitherNullNorEmpty) {
  EXPECT_TRUE(static_cast<bool>(rule()));
  EXPECT_FALSE(rule().isEmpty());
  EXPECT_FALSE(CIMObjectPath("C").isEmpty());
}

// Wrapping each getter in a function that returns nothing lets getters with different result types
// share one table.
struct NullReadCase {
  const char* what;
  std::function<void(const CIMObjectPath&)> read;
};

const NullReadCase kNullReads[] = {
    {"getNameSpace", [](const CIMObjectPath& p) { p.getNameSpace(); }},
    {"getHost", [](const CIMObjectPath& p) { p.getHost(); }},
    {"getClassName", [](const CIMObjectPath& p) { p.getClassName(); }},
    {"getClassCIMName", [](const CIMObjectPath& p) { p.getClassCIMName(); }},
    {"getKeys", [](const CIMObjectPath& p) { p.getKeys(); }},
    {"getKeyValue", [](const CIMObjectPath& p) { p.getKeyValue("Name"); }},
};

TEST(CIMObjectPathTest, ReadingANullPathThrowsNullObjectException) {
  CIMObjectPath cleared = rule();
  cleared.setNull();
  // The null state is reached in two ways, by construction and by clearing a filled path, and both
  // must behave alike.
  for (const CIMObjectPath& p : {CIMObjectPath(CIMNULL), cleared}) {
    for (const NullReadCase& c : kNullReads) {
      SCOPED_TRACE(c.what);
      EXPECT_THROW(c.read(p), NullObjectException);
    }
  }
}

struct SetterCase {
  const char* what;
  std::function<void(CIMObjectPath&)> set;
};

const SetterCase kSetters[] = {
    {"setNameSpace", [](CIMObjectPath& p) { p.setNameSpace("root"); }},
    {"setHost", [](CIMObjectPath& p) { p.setHost("h"); }},
    {"setClassName", [](CIMObjectPath& p) { p.setClassName("C"); }},
    {"setKeys", [](CIMObjectPath& p) { p.setKeys(CIMPropertyArray()); }},
    {"addKey", [](CIMObjectPath& p) { p.addKey("K", CIMValue(1)); }},
};

TEST(CIMObjectPathTest, SettingAPartMakesTheNullPathNonNull) {
  for (const SetterCase& c : kSetters) {
    SCOPED_TRACE(c.what);
    // Each setter needs a new null path, because the first one to run would leave it non-null for
    // the rest.
    CIMObjectPath p(CIMNULL);
    c.set(p);
    EXPECT_TRUE(static_cast<bool>(p));
    EXPECT_NO_THROW(p.getKeys());
  }
}

// Clearing must drop the old parts and not just mark the path as null. If it kept them, setting a
// class name would bring back the host, the namespace and both keys, and the text would be longer
// than "Other".
TEST(CIMObjectPathTest, SetNullForgetsTheParts) {
  CIMObjectPath p = rule();
  p.setHost("h");
  p.setNull();
  p.setClassName("Other");
  EXPECT_EQ(p.toString(), String("Other"));
}

// The position and the first spelling of the name stay, and only the value changes. Both matter
// because toString prints keys in their stored order and spelling.
TEST(CIMObjectPathTest, AddKeyReplacesAKeyOfTheSameNameInPlace) {
  CIMObjectPath p = rule();
  p.addKey("SYSTEMNAME", CIMValue("host2"));
  ASSERT_EQ(p.getKeys().size(), 2u);
  EXPECT_EQ(p.getKeys()[0].getName().toString(), String("SystemName"));
  EXPECT_EQ(p.getKeys()[0].getValue(), CIMValue("host2"));
  EXPECT_EQ(p.getKeys()[1].getName().toString(), String("Name"));
}

TEST(CIMObjectPathTest, GetKeyValueMatchesIgnoringCaseAndGivesNullWhenAbsent) {
  EXPECT_EQ(rule().getKeyValue("name"), CIMValue("r1"));
  EXPECT_TRUE(rule().getKeyValue("CreationClassName").isNull());
  // An empty path answers with a null value, whereas the same call on a null path throws.
  EXPECT_TRUE(CIMObjectPath().getKeyValue("Name").isNull());
}

TEST(CIMObjectPathTest, KeysConstructorKeepsTheGivenOrder) {
  const CIMPropertyArray keys{CIMProperty("B", CIMValue(1)), CIMProperty("A", CIMValue(2))};
  const CIMObjectPath p("C", keys);
  EXPECT_EQ(p.toString(), String("C.B=\"1\",A=\"2\""));
}

struct EqualsCase {
  const char* what;
  CIMObjectPath a, b;
  bool equal;
};

// Works on a copy, so one rule can appear in a table with and without a host.
CIMObjectPath withHost(CIMObjectPath p, const char* host) { return p.setHost(host); }

// Key order, host and the letter case of names are ignored; key values count with their case and
// type, except that an untyped number matches a typed one. An empty namespace matches any other,
// so equality is not transitive: a path without one equals its twins in root/policy and
// root/other, which differ from each other. In the duplicate-key rows A,A against A,B has equal
// counts, and each key on the left is found on the right, so a one-way lookup would wrongly match.
const EqualsCase kEquals[] = {
    {"both null", CIMObjectPath(CIMNULL), CIMObjectPath(CIMNULL), true},
    {"null and empty", CIMObjectPath(CIMNULL), CIMObjectPath(), false},
    {"null and a rule", rule(), CIMObjectPath(CIMNULL), false},
    {"both empty", CIMObjectPath(), CIMObjectPath(), true},
    {"same rule", rule(), rule(), true},
    {"keys in another order",
     path("root/policy", "Vela_PolicyRule")
         .addKey("Name", CIMValue("r1"))
         .addKey("SystemName", CIMValue("host1")),
     rule(), true},
    {"key names in another case",
     path("root/policy", "Vela_PolicyRule")
         .addKey("systemname", CIMValue("host1"))
         .addKey("NAME", CIMValue("r1")),
     rule(), true},
    {"namespace in another case", rule().setNameSpace("ROOT/Policy"), rule(), true},
    {"empty namespace matches any", rule().setNameSpace(""), rule(), true},
    {"any namespace matches empty", rule(), rule().setNameSpace(""), true},
    {"another namespace", rule().setNameSpace("root/other"), rule(), false},
    {"host is ignored", withHost(rule(), "cimom.example"), rule(), true},
    {"different hosts are ignored", withHost(rule(), "a"), withHost(rule(), "b"), true},
    {"host ignored beside an empty namespace", withHost(rule().setNameSpace(""), "a"), rule(),
     true},
    {"class name in another case", rule().setClassName("VELA_POLICYRULE"), rule(), true},
    {"another class", rule().setClassName("Vela_PolicyRule2"), rule(), false},
    {"another key value", rule("r2"), rule(), false},
    {"key value in another case", rule("R1"), rule(), false},
    {"key value of another type", path("root/policy", "C").addKey("K", CIMValue(UInt16{5})),
     path("root/policy", "C").addKey("K", CIMValue(5u)), false},
    {"untyped key value matches a typed one",
     path("root/policy", "C").addKey("K", CIMValue::untypedNumeric("5")),
     path("root/policy", "C").addKey("K", CIMValue(UInt16{5})), true},
    {"an extra key", rule().addKey("CreationClassName", CIMValue("Vela_PolicyRule")), rule(),
     false},
    {"a missing key", rule(), rule().addKey("Extra", CIMValue(1)), false},
    {"same count, another key name", path("root/policy", "C").addKey("A", CIMValue(1)),
     path("root/policy", "C").addKey("B", CIMValue(1)), false},
    {"keys against no keys", rule(), path("root/policy", "Vela_PolicyRule"), false},
    {"duplicate key against two different keys",
     CIMObjectPath("C",
                   CIMPropertyArray{CIMProperty("A", CIMValue(1)), CIMProperty("A", CIMValue(1))}),
     CIMObjectPath("C",
                   CIMPropertyArray{CIMProperty("A", CIMValue(1)), CIMProperty("B", CIMValue(1))}),
     false},
    {"a repeated key is not the same as one",
     CIMObjectPath("C",
                   CIMPropertyArray{CIMProperty("A", CIMValue(1)), CIMProperty("A", CIMValue(1))}),
     CIMObjectPath("C").addKey("A", CIMValue(1)), false},
    {"nested references compared as paths",
     path("root/policy", "Assoc").addKey("Ref", CIMValue(rule())),
     path("root/policy", "Assoc").addKey("Ref", CIMValue(rule().setNameSpace("ROOT/POLICY"))),
     true},
    {"nested references that differ",
     path("root/policy", "Assoc").addKey("Ref", CIMValue(rule("r1"))),
     path("root/policy", "Assoc").addKey("Ref", CIMValue(rule("r2"))), false},
    {"reference key against its text", path("root/policy", "Assoc").addKey("Ref", CIMValue(rule())),
     path("root/policy", "Assoc").addKey("Ref", CIMValue(rule().toString())), false},
};

TEST(CIMObjectPathTest, Equals) {
  for (const EqualsCase& c : kEquals) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.equals(c.b), c.equal);
    // Asked both ways round, since a lookup that walks only one side's keys could give different
    // answers.
    EXPECT_EQ(c.b.equals(c.a), c.equal);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

struct TextCase {
  const char* what;
  CIMObjectPath path;
  const char* expected;
};

// Values of any type are quoted, and quotes and backslashes inside them are escaped. A reference
// key holds the text of its path, escaped once more per level: the quote in q" has one backslash
// in the path of C, three inside B and seven inside A. With a host, the slash and colon stay even
// when the namespace is empty, as in "//cimom/:C".
const TextCase kText[] = {
    {"null", CIMObjectPath(CIMNULL), "(null)"},
    {"empty", CIMObjectPath(), ""},
    {"class only", CIMObjectPath("Vela_PolicyRule"), "Vela_PolicyRule"},
    {"namespace and class", path("root/policy", "Vela_PolicyRule"), "/root/policy:Vela_PolicyRule"},
    {"keys in key order", rule(), "/root/policy:Vela_PolicyRule.SystemName=\"host1\",Name=\"r1\""},
    {"no namespace starts with the class", CIMObjectPath("C").addKey("K", CIMValue("v")),
     "C.K=\"v\""},
    {"key name spelling kept", path("root", "C").addKey("kEy", CIMValue("v")), "/root:C.kEy=\"v\""},
    {"numbers and booleans are quoted too",
     path("root", "C").addKey("N", CIMValue(UInt16{5})).addKey("B", CIMValue(true)),
     "/root:C.N=\"5\",B=\"true\""},
    {"quote and backslash escaped", path("root", "C").addKey("K", CIMValue(R"(a"b\c)")),
     R"(/root:C.K="a\"b\\c")"},
    {"other characters as they are", path("root", "C").addKey("K", CIMValue("a,b.c=d:e")),
     "/root:C.K=\"a,b.c=d:e\""},
    {"reference key nests the path's text",
     path("root", "Assoc").addKey("Ref", CIMValue(path("root", "C").addKey("K", CIMValue("v")))),
     R"(/root:Assoc.Ref="/root:C.K=\"v\"")"},
    {"doubly nested reference",
     path("r", "A").addKey("X", CIMValue(path("r", "B").addKey(
                                    "Y", CIMValue(path("r", "C").addKey("Z", CIMValue("q\"")))))),
     R"(/r:A.X="/r:B.Y=\"/r:C.Z=\\\"q\\\\\\\"\\\"\"")"},
    {"host prefix", withHost(path("root", "C").addKey("K", CIMValue("v")), "cimom"),
     "//cimom/root:C.K=\"v\""},
    {"host without a namespace keeps the separator", withHost(CIMObjectPath("C"), "cimom"),
     "//cimom/:C"},
    {"NULL key value", path("root", "C").addKey("K", CIMValue(CIMNULL)), "/root:C.K=\"(null)\""},
};

// Printing works on a null path as well, giving "(null)" where the getters would throw, so a path
// can be logged without a check first.
TEST(CIMObjectPathTest, ToString) {
  for (const TextCase& c : kText) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.path.toString().toStdString(), c.expected);
  }
}

}  // namespace
}  // namespace cim
