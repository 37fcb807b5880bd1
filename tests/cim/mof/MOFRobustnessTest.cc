// Hostile and damaged texts: the compiler either compiles them or throws a
// MOFException naming a line of the text; it never crashes, loops or throws
// anything else, however deep or long the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PolicyRepository.h"
#include "TemporaryDirectory.h"
#include "vela/cim/MOFCompiler.h"

using namespace cim;

namespace {

// These tests push damaged, very long and deeply nested texts through the compiler. The shared
// helper accepts two outcomes, success or a MOFException whose line lies within the text, and the
// tests vary only the input. Small inputs are damaged exhaustively, by cutting or replacing at
// each position, while the large ones are generated. The last tests pin down two limits by
// compiling the largest case allowed and then the next one up. A text has one line more than it
// has line breaks, because an error at the end of the text may fall after the last break.
unsigned lineCount(const std::string& text) {
  return 1 + static_cast<unsigned>(std::count(text.begin(), text.end(), '\n'));
}

// Compiles `text`; a failure must be a MOFException on a line the text has.
// Returns whether it compiled.
bool compilesOrFailsCleanly(const std::string& text) {
  try {
    compileMOF(text, "fuzz.mof");
    return true;
  } catch (const MOFException& e) {
    // A line of 0 is refused here, since every input is a text and the fault must have a place in
    // it.
    EXPECT_GE(e.getLine(), 1u) << e.what();
    EXPECT_LE(e.getLine(), lineCount(text)) << e.what();
    return false;
  } catch (const std::exception& e) {
    // The text is printed in full because most inputs are generated, and the failing one could not
    // be found again from the message alone.
    ADD_FAILURE() << "not a MOFException: " << e.what() << "\n--- text:\n" << text;
    return false;
  }
}

std::string schemaText() { return vela_test::readFile(vela_test::policySchemaPath()); }

// A small text that uses most of the grammar: inheritance, qualifiers,
// arrays, defaults, escapes, references and instances.
const std::string kSample = R"(#pragma namespace("root/x")
Qualifier Key : boolean = false, Scope(property);
[Description("base" " class")]
class Base { [Key] string Name = "a\tb\x41"; uint16 Codes[] = {1, 0x2, 03}; };
class Node : Base { [Key] uint16 Slot; real64 W = -1.5e2; char16 C = '\''; };
[Association] class Link { [Key] Base REF Left; [Key] Node REF Right; };
/* instances */
instance of Node { Name = "n"; Slot = 2; };
instance of Link {
  Left = "root/x:Base.Name=\"n\"";  // a reference
  Right = "Node.Name=\"n\",Slot=2";
};
)";

TEST(MOFRobustnessTest, EveryPrefixOfValidTextsCompilesOrFailsCleanly) {
  for (const std::string& text : {schemaText(), kSample}) {
    // The complete text must compile first. If the sample were broken near its start, nearly all
    // prefixes would stop at the same fault and test nothing more.
    ASSERT_TRUE(compilesOrFailsCleanly(text));
    // Starts with the empty text and stops one byte short of the whole. The result is ignored
    // because a cut between two declarations leaves a valid text.
    for (std::size_t n = 0; n < text.size(); ++n) compilesOrFailsCleanly(text.substr(0, n));
  }
}

TEST(MOFRobustnessTest, EveryByteReplacedCompilesOrFailsCleanly) {
  // Mostly characters that open, close or separate something in the grammar. The zero byte checks
  // that the text is not cut short at it, and the last two are not ASCII and are negative where
  // char is signed.
  const char replacements[] = {'{',  '}',  '[', ']', '(', ')', '"',    '\'',
                               '\\', ';',  ',', '=', ':', '/', '*',    '#',
                               '\n', '\0', 'x', '9', '.', '-', '\x80', '\xff'};
  for (std::size_t i = 0; i < kSample.size(); ++i) {
    for (char r : replacements) {
      // A fresh copy each time, so exactly one byte differs from the valid sample.
      std::string damaged = kSample;
      damaged[i] = r;
      compilesOrFailsCleanly(damaged);
    }
  }
}

TEST(MOFRobustnessTest, DeepAndLongInputsFailCleanly) {
  // Large enough that a parser calling itself once per bracket would risk exhausting the stack.
  const std::size_t n = 200000;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"open brackets", std::string(n, '[')},
      {"open braces in a class", "class A " + std::string(n, '{')},
      {"open braces in an array value", "class A { uint8 X[] = " + std::string(n, '{')},
      {"nested comment openers", std::string("/*") +
                                     [&] {
                                       std::string s;
                                       for (std::size_t i = 0; i < n / 2; ++i) s += "/*";
                                       return s;
                                     }()},
      {"a long unterminated string", "class A { string X = \"" + std::string(n, 'a')},
      {"a long name", "class " + std::string(n, 'a')},
      {"many qualifiers without a declaration",
       [&] {
         // The names Q0 to Q24999 are all different, so the list is not stopped by a repeated
         // qualifier. It fails only at the end, where no declaration follows.
         std::string s = "[";
         for (std::size_t i = 0; i < n / 8; ++i) s += "Q" + std::to_string(i) + ",";
         return s + "Last]";
       }()},
      {"a long number", "class A { uint64 X = " + std::string(n, '9') + "; };"},
      {"many newlines then garbage", std::string(n, '\n') + "@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(compilesOrFailsCleanly(c.text));
  }
}

TEST(MOFRobustnessTest, ManyPropertiesAndValuesCompile) {
  const int count = 20000;
  std::string text = "class Wide { [Key] uint32 Id;";
  // Each property is a key, so the instance must supply all of them. With 20001 names to look up
  // and check for repeats, a linear search per name would make this test noticeably slow.
  for (int i = 0; i < count; ++i) text += " [Key] uint32 P" + std::to_string(i) + ";";
  text += " };\ninstance of Wide { Id = 0;";
  for (int i = 0; i < count; ++i)
    text += " p" + std::to_string(i) + " = " + std::to_string(i) + ";";
  text += " };\n";
  MOFCompilation c = compileMOF(text, "wide.mof");
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].getProperties().size(), static_cast<std::size_t>(count + 1));
  ASSERT_EQ(c.instances.size(), 1u);
  ASSERT_EQ(c.instances[0].getProperties().size(), static_cast<std::size_t>(count + 1));
  // Id takes index 0, so P0 is at 1 and index 20000 holds P19999 with the value 19999. The
  // instance writes the names with a small p, so each lookup also has to ignore case.
  EXPECT_EQ(c.instances[0].getProperties()[count].getValue(), CIMValue(UInt32(count - 1)));
}

TEST(MOFRobustnessTest, LongSuperclassChainsAreCappedNotFollowedForever) {
  // Puts one class on each line, C0 first, and the instance on the line after the last class.
  auto chain = [](int length) {
    std::string text = "class C0 { [Key] string Id; };\n";
    for (int i = 1; i < length; ++i) {
      text += "class C" + std::to_string(i) + " : C" + std::to_string(i - 1) + " { };\n";
    }
    return text + "instance of C" + std::to_string(length - 1) + " { Id = \"x\"; };\n";
  };
  MOFCompilation ok = compileMOF(chain(64), "chain.mof");
  EXPECT_EQ(ok.instances.size(), 1u);
  try {
    compileMOF(chain(65), "chain.mof");
    ADD_FAILURE() << "a chain of 65 classes compiled";
  } catch (const MOFException& e) {
    EXPECT_EQ(e.getLine(), 65u) << e.what();
    EXPECT_NE(std::string(e.what()).find("longer than 64 classes"), std::string::npos) << e.what();
  }
}

// A path whose reference key holds a path, `levels` deep.
std::string nestedPath(int levels) {
  std::string path = "Base.Id=\"leaf\"";
  for (int i = 0; i < levels; ++i) {
    std::string escaped;
    for (char ch : path) {
      // Each round escapes the whole path again, so a quote from the innermost path takes 2
      // characters after one round, 4 after two and 32768 after fifteen. The text grows quickly
      // with the number of levels.
      if (ch == '"' || ch == '\\') escaped += '\\';
      escaped += ch;
    }
    path = "Node.Id=\"n" + std::to_string(i) + "\",Next=\"" + escaped + "\"";
  }
  return path;
}

std::string holderOf(const std::string& path) {
  std::string literal;
  // One more layer of escaping, this time for the MOF string that holds the outermost path.
  for (char ch : path) {
    if (ch == '"' || ch == '\\') literal += '\\';
    literal += ch;
  }
  return "class Base { [Key] string Id; };\n"
         "class Node : Base { [Key] Base REF Next; };\n"
         "class Holder { [Key] Base REF Ref; };\n"
         "instance of Holder { Ref = \"" +
         literal + "\"; };\n";
}

TEST(MOFRobustnessTest, NestedReferencesAreCapped) {
  // Fifteen Node paths plus the Base path inside them make 16 paths, exactly the limit.
  MOFCompilation ok = compileMOF(holderOf(nestedPath(15)), "nest.mof");
  ASSERT_EQ(ok.instances.size(), 1u);
  CIMObjectPath p = ok.instances[0].getPropertyValue("Ref").toCIMObjectPath();
  int depth = 0;
  // Follows Next inwards until the class is no longer Node, which proves that every level was
  // parsed into a path and not left as a string.
  while (p.getClassName() == String("Node")) {
    p = p.getKeyValue("Next").toCIMObjectPath();
    ++depth;
  }
  EXPECT_EQ(depth, 15);
  EXPECT_EQ(p.getKeyValue("Id"), CIMValue(String("leaf")));

  try {
    // One Node more gives 17 paths, the smallest number that must be refused.
    compileMOF(holderOf(nestedPath(16)), "nest.mof");
    ADD_FAILURE() << "17 nested paths compiled";
  } catch (const MOFException& e) {
    EXPECT_EQ(e.getLine(), 4u);
    EXPECT_NE(std::string(e.what()).find("references nest deeper than 16 levels"),
              std::string::npos);
  }
}

}  // namespace
