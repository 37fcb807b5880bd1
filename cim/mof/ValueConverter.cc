/*
 * Converts literals as written into typed CIM values. For properties and path keys the declared
 * type drives the conversion; for qualifiers, which come without one, the type is inferred from
 * the literals. These routes meet in typedValue, which picks an element converter by type and lets
 * build apply it to one literal or to a whole array. Values that do not fit are refused with
 * CompileError and not clipped. Reference strings go to the path parser, which in turn calls
 * convertScalar for its key values.
 */
#include "ValueConverter.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "CompileError.h"
#include "PathParser.h"
#include "vela/cim/CIMDateTime.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"

namespace cim {
namespace mof {

namespace {

// `subject` names the target in messages, for example a property with its type, and is handed down
// unchanged from the public functions.
[[noreturn]] void wrongKind(const Literal& lit, const char* expected, const std::string& subject) {
  throw CompileError(lit.line, std::string("expected ") + expected + " for " + subject +
                                   ", found " + kindName(lit.kind));
}

[[noreturn]] void outOfRange(const Literal& lit, const std::string& subject) {
  throw CompileError(lit.line,
                     "value " + quoteForMessage(lit.text) + " is out of range for " + subject);
}

// Converts an integer literal to T, refusing values T cannot hold. Sign and magnitude arrive
// separately, so the full range of both UInt64 and Int64 can be checked without a wider type.
template <class T>
T integerOf(const Literal& lit, const std::string& subject) {
  using Limits = std::numeric_limits<T>;
  if (lit.kind != Literal::INTEGER) wrongKind(lit, "an integer", subject);
  // Minus zero takes the path for positive values: it is valid even for unsigned types, and
  // `magnitude - 1` below would wrap around.
  if (lit.negative && lit.magnitude != 0) {
    // -(min + 1) + 1 is min's magnitude, computed without overflow.
    UInt64 limit =
        Limits::is_signed ? static_cast<UInt64>(-(static_cast<Int64>(Limits::min()) + 1)) + 1 : 0;
    // For Int8 the limit is -(-128 + 1) + 1 = 128, so -128 passes and -129 is refused. For
    // unsigned types it is 0, which refuses every negative value.
    if (lit.magnitude > limit) outOfRange(lit, subject);
    // Negates magnitude - 1 and then subtracts 1, because 2^63, the magnitude of the smallest
    // Int64, does not fit in Int64. For 128 this gives -127 - 1 = -128.
    return static_cast<T>(-static_cast<Int64>(lit.magnitude - 1) - 1);
  }
  if (lit.magnitude > static_cast<UInt64>(Limits::max())) outOfRange(lit, subject);
  return static_cast<T>(lit.magnitude);
}

// Accepts integers too, so `real32 x = 3;` is valid. Magnitudes beyond 2^53 may be rounded to the
// nearest double.
double realOf(const Literal& lit, const std::string& subject) {
  if (lit.kind == Literal::REAL) return lit.real;
  if (lit.kind == Literal::INTEGER) {
    double magnitude = static_cast<double>(lit.magnitude);
    return lit.negative ? -magnitude : magnitude;
  }
  wrongKind(lit, "a number", subject);
}

Real32 real32Of(const Literal& lit, const std::string& subject) {
  double v = realOf(lit, subject);
  // Compared as double before narrowing, since converting a value outside the range of float is
  // undefined behaviour. Infinities are refused as well.
  if (std::fabs(v) > FLT_MAX) outOfRange(lit, subject);
  return static_cast<Real32>(v);
}

String stringOf(const Literal& lit, const std::string& subject) {
  if (lit.kind != Literal::STRING) wrongKind(lit, "a string", subject);
  return String(lit.text);
}

Bool boolOf(const Literal& lit, const std::string& subject) {
  if (lit.kind != Literal::BOOLEAN) wrongKind(lit, "TRUE or FALSE", subject);
  return Bool(lit.boolean);
}

Char16 charOf(const Literal& lit, const std::string& subject) {
  if (lit.kind != Literal::CHAR16) wrongKind(lit, "a character literal", subject);
  return Char16(static_cast<UInt16>(lit.codePoint));
}

CIMDateTime dateTimeOf(const Literal& lit, const std::string& subject) {
  if (lit.kind != Literal::STRING) wrongKind(lit, "a datetime string", subject);
  // The constructor reports bad text by its own exception, which carries no MOF line; it is turned
  // into a CompileError that does.
  try {
    return CIMDateTime(String(lit.text));
  } catch (const Exception& e) {
    // The reason, cut short: it may quote the whole (hostile) text again.
    std::string reason = std::string(e.what()).substr(0, 120);
    throw CompileError(lit.line, "malformed datetime " + quoteForMessage(lit.text) + " for " +
                                     subject + ": " + reason);
  }
}

// One value or an array of them, each element made by `elementOf`.
template <class T, class ElementOf>
CIMValue build(const Initializer& init, bool isArray, ElementOf elementOf) {
  // Requires a nonempty `init` when isArray is false. The single value takes its CIM type from
  // what elementOf returns; T matters for the array alone.
  if (!isArray) return CIMValue(elementOf(init.elements.front()));
  // An empty initializer gives an empty array that still has element type T.
  Array<T> values;
  values.reserve(init.elements.size());
  for (const Literal& lit : init.elements) values.append(elementOf(lit));
  return CIMValue(values);
}

// `isArray` comes from the type and not from `init`, so callers must have matched the two
// beforehand. `referenceClass` and `classes` are used for references alone; a null `classes` means
// that references cannot be converted.
CIMValue typedValue(const Initializer& init, const CIMDataType& type, const std::string& subject,
                    const CIMName& referenceClass, const ClassTable* classes) {
  bool isArray = type.isArrayType();
  switch (type.getType()) {
    case CIMDataType::UINT8:
      return build<UInt8>(init, isArray,
                          [&](const Literal& l) { return integerOf<UInt8>(l, subject); });
    case CIMDataType::SINT8:
      return build<Int8>(init, isArray,
                         [&](const Literal& l) { return integerOf<Int8>(l, subject); });
    case CIMDataType::UINT16:
      return build<UInt16>(init, isArray,
                           [&](const Literal& l) { return integerOf<UInt16>(l, subject); });
    case CIMDataType::SINT16:
      return build<Int16>(init, isArray,
                          [&](const Literal& l) { return integerOf<Int16>(l, subject); });
    case CIMDataType::UINT32:
      return build<UInt32>(init, isArray,
                           [&](const Literal& l) { return integerOf<UInt32>(l, subject); });
    case CIMDataType::SINT32:
      return build<Int32>(init, isArray,
                          [&](const Literal& l) { return integerOf<Int32>(l, subject); });
    case CIMDataType::UINT64:
      return build<UInt64>(init, isArray,
                           [&](const Literal& l) { return integerOf<UInt64>(l, subject); });
    case CIMDataType::SINT64:
      return build<Int64>(init, isArray,
                          [&](const Literal& l) { return integerOf<Int64>(l, subject); });
    case CIMDataType::REAL32:
      return build<Real32>(init, isArray, [&](const Literal& l) { return real32Of(l, subject); });
    case CIMDataType::REAL64:
      return build<Real64>(init, isArray, [&](const Literal& l) { return realOf(l, subject); });
    case CIMDataType::STRING:
      return build<String>(init, isArray, [&](const Literal& l) { return stringOf(l, subject); });
    case CIMDataType::BOOLEAN:
      return build<Bool>(init, isArray, [&](const Literal& l) { return boolOf(l, subject); });
    case CIMDataType::CHAR16:
      return build<Char16>(init, isArray, [&](const Literal& l) { return charOf(l, subject); });
    case CIMDataType::DATETIME:
      return build<CIMDateTime>(init, isArray,
                                [&](const Literal& l) { return dateTimeOf(l, subject); });
    case CIMDataType::REFERENCE:
      if (classes != nullptr) {
        return build<CIMObjectPath>(init, isArray, [&](const Literal& l) {
          if (l.kind != Literal::STRING) wrongKind(l, "an object path string", subject);
          // Starts at nesting depth 0 for each element. An empty referenceClass would accept a
          // path of any declared class.
          return parseObjectPath(l.text, referenceClass, *classes, l.line);
        });
      }
      // Without a class table a reference falls through to the error below, together with types
      // that have no case here.
      break;
    default:
      break;
  }
  throw CompileError(init.line, "no value can be given for " + subject);
}

}  // namespace

CIMValue convertPropertyValue(const Initializer& init, const CIMPropertyDecl& decl,
                              const ClassTable& classes) {
  const CIMDataType& type = decl.getDataType();
  std::string subject = "property " + quoteForMessage(decl.getName().toString().toStdString()) +
                        " (" + type.toString().toStdString() + (type.isArrayType() ? "[]" : "") +
                        ")";
  // Tested before the array checks, so a plain NULL is accepted for array properties too.
  if (!init.isArray && init.elements.front().kind == Literal::NULLVALUE) return CIMValue(CIMNULL);
  if (type.isArrayType() && !init.isArray) {
    throw CompileError(init.line, "expected an array value { ... } for " + subject);
  }
  if (!type.isArrayType() && init.isArray) {
    throw CompileError(init.line, "expected a single value for " + subject + ", found an array");
  }
  // NULL can stand for a whole property but not for an element: `{1, NULL}` is refused. A single
  // NULL has already returned above.
  for (const Literal& lit : init.elements) {
    if (lit.kind == Literal::NULLVALUE)
      throw CompileError(lit.line, "an array element of " + subject + " cannot be NULL");
  }
  return typedValue(init, type, subject, decl.getReferenceClass(), &classes);
}

// Wraps the literal as a single-element initializer so that path keys follow the same type and
// range rules as properties. Passing no class table is enough because PathReader resolves
// reference keys itself.
CIMValue convertScalar(const Literal& lit, CIMDataType::Type type, const std::string& subject) {
  Initializer init;
  init.line = lit.line;
  init.elements.push_back(lit);
  return typedValue(init, CIMDataType(type), subject, CIMName(), nullptr);
}

// Infers the type from the literals: a single value maps directly, while an array first settles on
// one element type and then goes through typedValue.
CIMValue convertQualifierValue(const Initializer& init, const std::string& qualifierName) {
  std::string subject = "qualifier " + quoteForMessage(qualifierName);
  if (!init.isArray) {
    const Literal& lit = init.elements.front();
    switch (lit.kind) {
      case Literal::NULLVALUE:
        return CIMValue(CIMNULL);
      case Literal::STRING:
        return CIMValue(String(lit.text));
      case Literal::REAL:
        return CIMValue(lit.real);
      case Literal::BOOLEAN:
        return CIMValue(Bool(lit.boolean));
      case Literal::CHAR16:
        return CIMValue(charOf(lit, subject));
      case Literal::INTEGER:
        // Integers become Int64 unless they are too large for it: 9223372036854775807 stays
        // signed, 9223372036854775808 becomes UInt64. Negative values below the Int64 minimum are
        // refused by integerOf.
        if (!lit.negative &&
            lit.magnitude > static_cast<UInt64>(std::numeric_limits<Int64>::max())) {
          return CIMValue(lit.magnitude);
        }
        return CIMValue(integerOf<Int64>(lit, subject));
    }
  }

  // `{}` offers no element to infer from and is taken as an empty string array.
  Literal::Kind kind = init.elements.empty() ? Literal::STRING : init.elements.front().kind;
  bool anyUnsigned64 = false;
  for (const Literal& lit : init.elements) {
    if (lit.kind == Literal::NULLVALUE)
      throw CompileError(lit.line, "an array element of " + subject + " cannot be NULL");
    bool numeric = lit.kind == Literal::INTEGER || lit.kind == Literal::REAL;
    // Integers and reals may be mixed, and one real makes the whole array real: `{1, 2.5}` starts
    // as INTEGER and turns REAL at the second element. Other kinds must match the first element
    // exactly.
    if (numeric && (kind == Literal::INTEGER || kind == Literal::REAL)) {
      if (lit.kind == Literal::REAL) kind = Literal::REAL;
    } else if (lit.kind != kind) {
      throw CompileError(lit.line, "the array value of " + subject + " mixes " + kindName(kind) +
                                       " and " + kindName(lit.kind));
    }
    if (lit.kind == Literal::INTEGER && !lit.negative &&
        lit.magnitude > static_cast<UInt64>(std::numeric_limits<Int64>::max())) {
      // One large element makes the whole array UInt64. `{-1, 9223372036854775808}` therefore
      // fails as out of range on -1, since no single integer type holds both.
      anyUnsigned64 = true;
    }
  }
  switch (kind) {
    case Literal::STRING:
      return typedValue(init, CIMDataType(CIMDataType::STRING, true), subject, CIMName(), nullptr);
    case Literal::REAL:
      // Integer elements are widened here by realOf.
      return typedValue(init, CIMDataType(CIMDataType::REAL64, true), subject, CIMName(), nullptr);
    case Literal::BOOLEAN:
      return typedValue(init, CIMDataType(CIMDataType::BOOLEAN, true), subject, CIMName(), nullptr);
    case Literal::CHAR16:
      return typedValue(init, CIMDataType(CIMDataType::CHAR16, true), subject, CIMName(), nullptr);
    // Only INTEGER arrives here, because a NULL element has already thrown in the loop.
    default:
      return typedValue(
          init, CIMDataType(anyUnsigned64 ? CIMDataType::UINT64 : CIMDataType::SINT64, true),
          subject, CIMName(), nullptr);
  }
}

}  // namespace mof
}  // namespace cim
