/*
 * Turns namespaces, class names and instance keys into the values the repository looks rows up by.
 * keyText sorts the key bindings and writes each name followed by its value; a reference value
 * writes the keys of its own path the same way, so writeKeys and writeValue call each other. The
 * class of the outer path is not part of the text, so it identifies an instance only together with
 * namespace and class key.
 */
#include "KeyText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ByteWriter.h"
#include "ValueElements.h"

namespace cim {
namespace embedded {

namespace {

// Room for the key text of most paths (that of a policy condition, six string
// keys, averages 266 bytes), so that writing it allocates once.
constexpr std::size_t kUsualKeyTextBytes = 512;

// Kinds of key values in the text. Stored: add, never renumber.
enum KeyKind : std::uint8_t {
  kNull = 0,
  kInteger = 1,  // every integer type: compared by value
  kOther = 2     // followed by the CIM type code
};

// Declared ahead because a reference value contains keys of its own.
void writeKeys(ByteWriter& w, const CIMObjectPath& path, const String& nsKey);

void writeValue(ByteWriter& w, const CIMValue& v, const String& nsKey) {
  // NULL is written without type or array flag, so NULLs of different types compare equal.
  if (v.isNull()) {
    w.byte(kNull);
    return;
  }
  const bool integer = v.getCIMDataType().isIntegerType();
  w.byte(integer ? kInteger : kOther);
  // Integers omit the type code, which lets different widths match. Other types need it, or a
  // string and a datetime with the same characters would give the same text.
  if (!integer) w.byte(static_cast<std::uint8_t>(v.getType()));
  // The flag keeps a one-element array apart from a single value, as both have a count of 1.
  w.byte(v.isArray() ? 1 : 0);
  w.varint(v.isArray() ? v.getArraySize() : 1);
  forEachElement(v, [&](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_integral_v<T>) {
      // Decimal text does not depend on width or signedness: 5 gives "5" from a uint8 or a sint64.
      w.bytes(std::is_signed_v<T> ? std::to_string(static_cast<long long>(x))
                                  : std::to_string(static_cast<unsigned long long>(x)));
    } else if constexpr (std::is_same_v<T, Bool>) {
      w.byte(x ? 1 : 0);
    } else if constexpr (std::is_same_v<T, Real32>) {
      std::uint32_t bits;
      // Reals are compared by their bits, with no rounding or tolerance.
      std::memcpy(&bits, &x, sizeof bits);
      w.fixed(bits, 4);
    } else if constexpr (std::is_same_v<T, Real64>) {
      std::uint64_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      w.fixed(bits, 8);
    } else if constexpr (std::is_same_v<T, Char16>) {
      w.fixed(x.getValue(), 2);
    } else if constexpr (std::is_same_v<T, String>) {
      w.bytes(x.toStdString());
    } else if constexpr (std::is_same_v<T, CIMDateTime>) {
      w.bytes(x.toString().toStdString());
    } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
      if (x.isNull()) {
        w.byte(0);
      } else {
        w.byte(1);
        w.lowerCaseBytes(x.getClassCIMName().toString().toStdString());
        w.bytes((x.getNameSpace().empty() ? nsKey : namespaceKey(x.getNameSpace())).toStdString());
        writeKeys(w, x, nsKey);
      }
    } else {
      // A value type without a branch above fails to compile here instead of being stored in an
      // unplanned form.
      static_assert(std::is_same_v<T, CIMInstance>);
      throw CIMException(CIM_ERR_INVALID_PARAMETER,
                         "an embedded instance cannot be the value of a key");
    }
  });
}

void writeKeys(ByteWriter& w, const CIMObjectPath& path, const String& nsKey) {
  std::vector<const CIMProperty*> keys;
  for (const CIMProperty& k : path.getKeys()) keys.push_back(&k);
  // Sorting makes the order of bindings irrelevant. Pointers are sorted so that the properties
  // themselves are not copied.
  std::sort(keys.begin(), keys.end(),
            [](const CIMProperty* a, const CIMProperty* b) { return a->getName() < b->getName(); });
  w.varint(keys.size());
  for (const CIMProperty* k : keys) {
    w.lowerCaseBytes(k->getName().toString().toStdString());
    writeValue(w, k->getValue(), nsKey);
  }
}

}  // namespace

String namespaceKey(const String& ns) {
  std::string key;
  bool slash = false;
  for (char c : ns.toStdString()) {
    if (c == '/') {
      // A slash is remembered and written just before the next character. For "/Root//CIMV2/" the
      // leading one is dropped as key is still empty, the double one is written once, and the last
      // is never written, giving "root/cimv2".
      slash = !key.empty();
      continue;
    }
    if (slash) key += '/';
    slash = false;
    key += c;
  }
  return String(key).toLowerCase();
}

String classKey(const CIMName& name) { return name.toString().toLowerCase(); }

std::string keyText(const CIMObjectPath& path, const String& nsKey) {
  ByteWriter w;
  w.reserve(kUsualKeyTextBytes);
  writeKeys(w, path, nsKey);
  return w.result();
}

}  // namespace embedded
}  // namespace cim
