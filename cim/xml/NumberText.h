#ifndef VELA_CIM_XML_NUMBER_TEXT_H
#define VELA_CIM_XML_NUMBER_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace cim {
namespace xml {

// Decimal text of integers and reals as CIM-XML carries them.

void appendInteger(std::string& out, std::int64_t value);
void appendInteger(std::string& out, std::uint64_t value);
// The shortest text that reads back as exactly the same value ("0.1", "1e+21",
// "inf", "-inf", "nan").
void appendReal(std::string& out, float value);
void appendReal(std::string& out, double value);

// Digits with an optional sign: the shape of an integer.
bool isIntegerText(std::string_view text);

enum class NumberStatus { kOk, kMalformed, kOutOfRange };

// Reads a whole decimal integer: an optional sign, then digits; nothing else
// (the caller trims surrounding XML whitespace). `out` is set only on kOk;
// kOutOfRange when the number lies outside [min, max].
NumberStatus parseSigned(std::string_view text, std::int64_t min, std::int64_t max,
                         std::int64_t& out);
NumberStatus parseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out);
// Reads a whole real: optional sign, digits with an optional fraction and
// exponent, or inf / infinity / nan in any case. kOutOfRange for a finite
// text beyond the type's range.
NumberStatus parseReal(std::string_view text, float& out);
NumberStatus parseReal(std::string_view text, double& out);

}  // namespace xml
}  // namespace cim

#endif
