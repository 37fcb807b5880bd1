// Broken MOF texts: each gives a MOFException naming the file, the line of the
// fault and what was expected there, and nothing else escapes.

#include <gtest/gtest.h>

#include <string>

#include "vela/cim/MOFCompiler.h"

using namespace cim;

namespace {

// These tests feed broken MOF texts to the compiler and check how it reports each one. Table rows
// pair a text with the line and message fragment it must produce, and a loop compiles each row,
// treating normal return as a failure. A second table does the same for object paths inside
// reference values, behind a fixed set of class declarations. The remaining tests cover faults
// that arise in classes handed in from outside, in opening a file, and in the type of the
// exception itself. Rows share no state, since each one is a separate compile.
struct ErrorCase {
  // Shown through SCOPED_TRACE when a check fails, so it should tell the row apart from its
  // neighbours.
  const char* what;
  // The MOF text after C++ has processed its own escapes, so \n here is a real line break and
  // counts towards the expected line.
  const char* text;
  // Counted from 1 at the start of this row's text. Rows in kReferenceErrors are compiled behind a
  // three-line prefix, and their test adds that offset, so the number stays relative to the row in
  // both tables.
  unsigned line;
  const char* detail;  // a part of the message that says what was wrong
};

// The class the instance cases build on, as the first line of their text.
#define K_CLASS "class K { [Key] string Id; uint16 N; uint8 Small; string S[]; };\n"

const ErrorCase kErrors[] = {
    // Structure
    {"unclosed class brace names the line it opened on", "class A\n{\n  string X;\n\n", 2,
     "expected '}' closing class 'A', found end of text"},
    {"a class starting inside an unclosed one", "class A {\n string X;\nclass B { string Y; };\n",
     3, "expected '}' closing class 'A' (opened on line 1)"},
    {"missing ';' after a class body", "class A { string X; }\nclass B { string Y; };", 2,
     "expected ';' after the body of class 'A', found 'class'"},
    {"missing ';' after a property", "class A {\n string X\n string Y; };", 3,
     "expected ';' after property 'X'"},
    {"missing '{' after the class name", "class A string X; };", 1,
     "expected '{' opening the body of class 'A'"},
    {"garbage word at top level", "\n\nclas A { };", 3,
     "expected 'class', 'instance of', 'Qualifier' or '#pragma', found 'clas'"},
    {"garbage character", "class A {\n string X; @\n};", 2, "unexpected '@'"},
    {"control byte", "class A { string X; \x01 };", 1, "unexpected byte 0x01"},
    {"a '#' that is not #pragma", "#include \"x.mof\"\n", 1, "expected '#pragma'"},
    {"qualifier list not followed by a declaration", "[Description(\"x\")] string X;", 1,
     "expected 'class' or 'instance of' after the qualifier list"},
    {"unclosed qualifier list", "[Key,\n Description(\"x\")\n", 1,
     "expected ']' closing the qualifier list"},
    {"qualifier value without ')'", "[Description(\"x\" ] class A { };", 1,
     "expected ')' after the value of qualifier 'Description'"},
    {"duplicate qualifier", "class A {\n [Key, key] string X; };", 2,
     "qualifier 'key' is given twice"},
    {"unterminated qualifier declaration", "Qualifier Key : boolean = false,\n scope(property)\n",
     1, "expected ';' ending the declaration of qualifier 'Key'"},
    {"method declaration", "class A {\n uint32 Start(uint16 Mode); };", 2,
     "methods are not supported"},
    {"reference array", "class A { [Key] string X; };\nclass B { A REF R[]; };", 2,
     "a reference property cannot be an array"},
    {"zero array size", "class A { string X[0]; };", 1, "expected a positive array size"},

    // Lexical
    {"unterminated string names the line it starts on", "class A {\n string X = \"abc;\n};\n", 2,
     "unterminated string: expected '\"'"},
    {"string ending the text after a backslash", "class A { string X = \"abc\\", 1,
     "unterminated string"},
    {"unterminated comment names the line it starts on", "class A { };\n/* one\n two\n", 2,
     "unterminated comment: expected '*/'"},
    {"unknown escape", "class A { string X = \"a\\qb\"; };", 1, "unknown escape \\q"},
    {"\\x without hex digits", "class A { string X = \"a\\xg\"; };", 1,
     "expected one to four hex digits after \\x"},
    {"unterminated character literal", "class A { char16 C = 'ab'; };", 1,
     "unterminated character literal"},
    {"malformed number", "class A { uint32 X = 12ab; };", 1, "malformed number '12ab'"},
    {"bad octal digit", "class A { uint32 X = 019; };", 1, "malformed number '019'"},
    {"integer beyond 64 bits", "class A { uint64 X = 18446744073709551616; };", 1,
     "does not fit in 64 bits"},
    {"lines count through block comments", "/* a\n b\n c */ class A { string X = 1; };", 3,
     "expected a string for property 'X' (string), found an integer"},

    // Declarations
    {"unknown type", "class A {\n uint17 X; };", 2, "unknown type 'uint17'"},
    {"duplicate property", "class A {\n string X;\n uint16 x; };", 3,
     "property 'x' is declared twice in class 'A'"},
    {"missing superclass", "class A : B {\n string X; };", 1,
     "superclass 'B' of class 'A' is not declared"},
    {"superclass declared later", "class A : B { };\nclass B { };", 1,
     "superclass 'B' of class 'A' is not declared"},
    {"class declared twice", "class A { };\n\nclass a { };", 3, "class 'a' is declared twice"},
    {"reference to an undeclared class", "class A {\n Nothing REF R; };", 2,
     "class 'Nothing' of the reference is not declared"},

    // Values of the wrong kind or range
    {"string for uint16", "class A { uint16 X = \"5\"; };", 1,
     "expected an integer for property 'X' (uint16), found a string"},
    {"integer for string", "class A { string X = 5; };", 1,
     "expected a string for property 'X' (string), found an integer"},
    {"integer for boolean", "class A { boolean X = 1; };", 1,
     "expected TRUE or FALSE for property 'X' (boolean)"},
    {"real for an integer", "class A { sint32 X = 1.5; };", 1,
     "expected an integer for property 'X' (sint32), found a real"},
    {"string for char16", "class A { char16 X = \"a\"; };", 1,
     "expected a character literal for property 'X' (char16)"},
    {"uint8 above 255", "class A { uint8 X = 256; };", 1,
     "value '256' is out of range for property 'X' (uint8)"},
    {"negative for unsigned", "class A { uint32 X = -1; };", 1,
     "value '-1' is out of range for property 'X' (uint32)"},
    {"sint8 below -128", "class A { sint8 X = -129; };", 1,
     "out of range for property 'X' (sint8)"},
    {"sint64 above its maximum", "class A { sint64 X = 9223372036854775808; };", 1, "out of range"},
    {"real32 beyond its range", "class A { real32 X = 1.0e39; };", 1,
     "out of range for property 'X' (real32)"},
    {"real beyond double", "class A { real64 X = 1.0e400; };", 1,
     "real number '1.0e400' is out of range"},
    {"array for a scalar", "class A { uint16 X = {1, 2}; };", 1,
     "expected a single value for property 'X' (uint16), found an array"},
    {"scalar for an array", "class A { uint16 X[] = 1; };", 1,
     "expected an array value { ... } for property 'X' (uint16[])"},
    {"NULL array element", "class A { uint16 X[] = {1, NULL}; };", 1,
     "an array element of property 'X' (uint16[]) cannot be NULL"},
    {"unclosed array value", "class A { uint16 X[] = {1,\n 2\n", 1,
     "expected '}' closing the array value"},
    {"missing comma in an array", "class A { uint16 X[] = {1 2}; };", 1,
     "expected ',' or '}' between array elements"},
    {"malformed datetime", "class A { datetime X = \"2024\"; };", 1,
     "malformed datetime '2024' for property 'X' (datetime)"},
    {"mixed qualifier array", "[ValueMap{\"0\", 1}] class A { };", 1,
     "mixes a string and an integer"},
    {"a value that is not a value", "class A { string X = ; };", 1, "expected a value"},

    // Instances
    {"instance of an undeclared class", "instance of Nowhere {\n Id = \"a\"; };", 1,
     "instance of undeclared class 'Nowhere'"},
    {"instance of a key-less class", "class A { string X; };\n\ninstance of A { X = \"a\"; };", 3,
     "instance of class 'A', which declares no key property"},
    {"property the class does not declare", K_CLASS "instance of K {\n Id = \"a\";\n Other = 1; };",
     4, "class 'K' declares no property 'Other'"},
    {"property given twice", K_CLASS "instance of K {\n Id = \"a\";\n id = \"b\"; };", 4,
     "property 'Id' is given twice in the instance of 'K'"},
    {"key not given", K_CLASS "instance of K {\n N = 1; };", 2,
     "the instance of 'K' gives no value for key property 'Id'"},
    {"key given as NULL", K_CLASS "instance of K { Id = NULL; };", 2,
     "gives no value for key property 'Id'"},
    {"wrong kind in an instance", K_CLASS "instance of K {\n Id = \"a\";\n N = \"one\"; };", 4,
     "expected an integer for property 'N' (uint16), found a string"},
    {"out of range in an instance", K_CLASS "instance of K { Id = \"a\";\n Small = 300; };", 3,
     "out of range for property 'Small' (uint8)"},
    {"'instance' without 'of'", K_CLASS "instance K { Id = \"a\"; };", 2,
     "expected 'of' after 'instance'"},
    {"missing '=' in an instance", K_CLASS "instance of K { Id \"a\"; };", 2,
     "expected '=' after property 'Id'"},
    {"unclosed instance", K_CLASS "instance of K {\n Id = \"a\";\n", 2,
     "expected '}' closing the instance of 'K'"},
    {"missing ';' after an instance",
     K_CLASS "instance of K { Id = \"a\"; }\ninstance of K { Id = \"b\"; };", 3,
     "expected ';' after the body of the instance of 'K'"},
};

// Only MOFException is caught here. Another exception type would leave the loop and fail the test
// at that row, with the later rows not run, which is how the test enforces that nothing else
// escapes.
TEST(MOFErrorsTest, EachBrokenTextNamesFileLineAndWhatWasExpected) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    try {
      compileMOF(c.text, "broken.mof");
      // Reached only if compileMOF returns normally. ADD_FAILURE records the failure without
      // leaving the function, so the remaining rows still run and one pass shows every row that
      // went wrong.
      ADD_FAILURE() << "compiled without error";
    } catch (const MOFException& e) {
      // The file name is just the label passed to compileMOF as its second argument; no file of
      // that name is opened for these texts.
      EXPECT_EQ(e.getFile(), String("broken.mof"));
      EXPECT_EQ(e.getLine(), c.line) << e.what();
      // A substring search, so a row may give only the part of the message it cares about.
      // Rewording a message in the compiler breaks each row that quotes the changed part.
      EXPECT_NE(e.getDetail().toStdString().find(c.detail), std::string::npos) << e.what();
      std::string prefix = "broken.mof:" + std::to_string(c.line) + ": ";
      // The full message must start with file, line and a colon, for example "broken.mof:2: ".
      // Taking substr from position 0 is valid even when the message is shorter than the prefix;
      // the comparison then fails instead of throwing.
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    }
  }
}

// References in instances: the string must be a path of the declared class
// (or a subclass) that names exactly its keys.
const char* const kRefBase =
    "class T { [Key] string Name; [Key] uint16 Slot; };\n"
    "class U { [Key] string Name; };\n"
    "[Association] class L { [Key] T REF Target; };\n";

// Quotes pass through two layers of escaping before they reach the path parser. What is written
// here as T.Name=\\\"a\\\" is T.Name=\"a\" in the MOF text and T.Name="a" as the path. Class T has
// the keys Name and Slot, so a row about one fault has to keep the other key valid, or a different
// error could be reported first. Slot is uint16, which makes 65536 the first value out of range.
// Key names are compared without regard to case, so 'name' after 'Name' counts as a repeat.
const ErrorCase kReferenceErrors[] = {
    {"no '=' after the key name", "instance of L {\n Target = \"T.Name\"; };", 2,
     "expected '=' after a key name"},
    {"path of another class", "instance of L {\n Target = \"U.Name=\\\"a\\\"\"; };", 2,
     "expected a path of class 'T' or a subclass, found class 'U'"},
    {"class of the path not declared", "instance of L { Target = \"V.Name=\\\"a\\\"\"; };", 1,
     "class 'V' is not declared"},
    {"a key missing", "instance of L { Target = \"T.Name=\\\"a\\\"\"; };", 1,
     "expected a value for key 'Slot' of class 'T'"},
    {"a key the class does not have",
     "instance of L { Target = \"T.Name=\\\"a\\\",Slot=1,Rack=2\"; };", 1,
     "class 'T' has no key property 'Rack'"},
    {"a key given twice", "instance of L { Target = \"T.Name=\\\"a\\\",name=\\\"b\\\",Slot=1\"; };",
     1, "key 'name' is given twice"},
    {"string key without quotes", "instance of L { Target = \"T.Name=a,Slot=1\"; };", 1,
     "expected a quoted value for key 'Name'"},
    {"integer key that is not a number", "instance of L { Target = \"T.Name=\\\"a\\\",Slot=x\"; };",
     1, "malformed number 'x'"},
    {"integer key out of range", "instance of L { Target = \"T.Name=\\\"a\\\",Slot=65536\"; };", 1,
     "out of range for key 'Slot'"},
    {"unterminated quoted key value", "instance of L { Target = \"T.Name=\\\"a,Slot=1\"; };", 1,
     "expected '\"' closing the value of key 'Name'"},
    {"garbage after a key value", "instance of L { Target = \"T.Name=\\\"a\\\"x,Slot=1\"; };", 1,
     "expected ',' or the end after the value of key 'Name'"},
    {"bad namespace", "instance of L { Target = \"root//x:T.Name=\\\"a\\\",Slot=1\"; };", 1,
     "expected a namespace"},
    {"a namespace without ':'", "instance of L { Target = \"/root/T.Name=\\\"a\\\",Slot=1\"; };", 1,
     "expected ':' after the namespace"},
    {"not a string", "instance of L { Target = 5; };", 1,
     "expected an object path string for property 'Target' (reference)"},
};

TEST(MOFErrorsTest, MalformedReferenceValuesNameTheFault) {
  for (const ErrorCase& c : kReferenceErrors) {
    SCOPED_TRACE(c.what);
    try {
      // The prefix is turned into a std::string first because two character pointers cannot be
      // added. kRefBase ends with a line break, so the row's text starts on a line of its own.
      compileMOF(std::string(kRefBase) + c.text, "refs.mof");
      ADD_FAILURE() << "compiled without error";
    } catch (const MOFException& e) {
      EXPECT_EQ(e.getLine(), c.line + 3) << e.what();
      EXPECT_NE(e.getDetail().toStdString().find(c.detail), std::string::npos) << e.what();
    }
  }
}

// Classes passed in as known have not been through the compiler's own declaration checks, so a
// fault in them shows only when the text uses them. This test gives it two such classes and uses
// each from a one-line text.
TEST(MOFErrorsTest, ClassesFromKnownAreCheckedToo) {
  CIMClassArray known;
  // The second argument is the superclass name. 'Missing' is neither in the array nor in any of
  // the texts, so the chain breaks one step above Orphan.
  known.append(CIMClass("Orphan", "Missing"));
  CIMClass keyless("Keyless");
  // X carries no Key qualifier. Because it is declared, the instance text can set it correctly,
  // which leaves the lack of a key as the fault.
  keyless.addProperty(CIMPropertyDecl("X", CIMDataType(CIMDataType::STRING)));
  known.append(keyless);

  // Orphan has no key either, yet the first case expects the message about its superclass, so the
  // chain must be resolved before the keys are checked. The last case breaks two steps up, from
  // Child through Orphan to Missing, and must name the missing class, not the direct parent, which
  // does exist.
  struct Case {
    const char* what;
    const char* text;
    const char* detail;
  } cases[] = {
      {"instance of a known class whose superclass is missing", "instance of Orphan { };",
       "superclass 'Missing' of class 'Orphan' is not declared"},
      {"instance of a key-less known class", "instance of Keyless { X = \"a\"; };",
       "which declares no key property"},
      {"subclass of a known class with a broken chain", "class Child : Orphan { };",
       "superclass 'Missing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      compileMOF(c.text, "k.mof", known);
      ADD_FAILURE() << "compiled without error";
    } catch (const MOFException& e) {
      // The known classes have no position in the text, so the error takes the line of the
      // declaration that uses them. Each text here is a single line.
      EXPECT_EQ(e.getLine(), 1u);
      EXPECT_NE(e.getDetail().toStdString().find(c.detail), std::string::npos) << e.what();
    }
  }
}

// Known classes come from a repository the compiler does not control: a
// circular chain among them must end in an error, not a loop.
TEST(MOFErrorsTest, CircularKnownChainIsRefused) {
  CIMClassArray known;
  // A names B as its superclass, and the B appended below names A. Neither class can be found
  // faulty by itself; the circle shows only when the chain is followed upwards.
  CIMClass a("A", "B");
  a.addProperty(CIMPropertyDecl("Id", CIMDataType(CIMDataType::STRING)));
  known.append(a);
  known.append(CIMClass("B", "A"));
  try {
    // Compiling an instance of A makes the compiler walk A, B, A and so on in search of inherited
    // declarations. Without a limit on that walk, this call would not return.
    compileMOF("instance of A { Id = \"x\"; };", "c.mof", known);
    ADD_FAILURE() << "compiled without error";
  } catch (const MOFException& e) {
    // The message names both causes, because a walk that stops after a fixed number of steps
    // cannot tell a circle from a chain that is merely too long.
    EXPECT_NE(std::string(e.what()).find("circular or longer than"), std::string::npos) << e.what();
  }
}

TEST(MOFErrorsTest, UnreadableFileNamesThePath) {
  // VELA_SOURCE_DIR must expand to a string literal, since it is joined to the path at compile
  // time.
  const String missing = VELA_SOURCE_DIR "/tests/cim/mof/no-such-file.mof";
  try {
    compileMOFFile(missing);
    ADD_FAILURE() << "compiled a missing file";
  } catch (const MOFException& e) {
    EXPECT_EQ(e.getFile(), missing);
    // Lines of a text count from 1, so 0 marks an error that belongs to the file as a whole and
    // not to a place in it.
    EXPECT_EQ(e.getLine(), 0u);
    EXPECT_NE(std::string(e.what()).find("cannot open the file"), std::string::npos) << e.what();
  }
  // The path exists but is a directory. On Linux such a path can often be opened for reading and
  // fails only at the first read, so checking the open alone may not be enough to produce the
  // error.
  EXPECT_THROW(compileMOFFile(VELA_SOURCE_DIR "/tests/cim/mof"), MOFException);
}

TEST(MOFErrorsTest, MOFExceptionIsACimLayerErrorButNotACIMException) {
  try {
    // The text stops straight after the keyword, which gives a short message that can be compared
    // in full below.
    compileMOF("class", "x.mof");
    ADD_FAILURE() << "compiled without error";
  } catch (const CIMException&) {
    // Handlers are tried in order, so this one has to come before the handler for Exception. If
    // MOFException were ever derived from CIMException, the error would land here and fail the
    // test.
    ADD_FAILURE() << "a compile error is not a CIM status error";
  } catch (const Exception& e) {
    // Catching by the base type proves that callers who handle Exception also get compile errors;
    // the cast then confirms the actual type of the object caught.
    EXPECT_NE(dynamic_cast<const MOFException*>(&e), nullptr);
    // The one check here that compares a whole message, so it fixes the exact layout: file, line,
    // what was expected and what was found.
    EXPECT_STREQ(e.what(), "x.mof:1: expected a class name after 'class', found end of text");
  }
}

}  // namespace
