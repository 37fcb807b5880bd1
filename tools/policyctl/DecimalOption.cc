/*
 * Builds a CLI11 validator that also rewrites the option's text in place, so what CLI11 converts
 * afterwards has no leading zeros.
 */
#include "DecimalOption.h"

#include <string>

namespace policyctl {

CLI::Validator decimalNumber(unsigned long max) {
  const std::string range = "0 to " + std::to_string(max);
  return CLI::Validator(
      [max, range](std::string& text) -> std::string {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
          return "\"" + text + "\" is not a number: give a decimal number from " + range;
        }
        // What is left is read in base 10 even where CLI11 would see octal.
        const std::size_t firstDigit = text.find_first_not_of('0');
        text = firstDigit == std::string::npos ? "0" : text.substr(firstDigit);
        // The length test settles long texts without a conversion: with max 100, "1000" is refused
        // for its four digits, while "200" is converted and compared.
        if (text.size() > std::to_string(max).size() || std::stoul(text) > max) {
          return text + " is out of range: give a number from " + range;
        }
        return std::string();
      },
      "DECIMAL " + range);
}

}  // namespace policyctl
