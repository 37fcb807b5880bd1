/*
 * Carries arbitrary bytes through JSON, which can hold only valid Unicode text. Bytes that pass
 * the UTF-8 check become a plain string, and others are wrapped as a base64 object that
 * decodeBase64 can undo. Text must go through textToJson before compactJson, because the strict
 * dump throws on a string with malformed UTF-8.
 */
#include "JsonText.h"

#include <openssl/evp.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include <vela/cim/Utf8.h>

namespace policyctl {
namespace {

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

std::string encodeBase64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // appends: 5 bytes need 4 * 2 + 1 = 9. The returned length leaves the NUL out.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

}  // namespace

bool isUtf8(const std::string& bytes) {
  const std::string_view all(bytes);
  std::uint32_t codePoint = 0;
  for (std::size_t i = 0; i < all.size();) {
    const std::size_t length = cim::decodeUtf8(all.substr(i), codePoint);
    // A length of 0 marks a malformed sequence; going on would also loop forever, as i would not
    // move.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

OrderedJson textToJson(const std::string& bytes) {
  if (isUtf8(bytes)) return OrderedJson(bytes);
  OrderedJson object = OrderedJson::object();
  object["base64"] = encodeBase64(bytes);
  return object;
}

bool decodeBase64(const std::string& base64, std::string& bytes) {
  if (base64.size() % 4 != 0) return false;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < base64.size(); ++i) {
    const char c = base64[i];
    if (c == '=') {
      // "=" may stand only in the last two places, and the branch below refuses a character after
      // it, as in "QQ=Q".
      if (i + 2 < base64.size()) return false;
      ++padding;
    } else if (padding > 0 || !isBase64Character(c)) {
      return false;
    }
  }
  // "QQ==" decodes to 3 bytes, of which 2 are padding, leaving the single byte "A".
  std::vector<unsigned char> out(base64.size() / 4 * 3 + 1);
  const int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                      static_cast<int>(base64.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts the padding as zero bytes.
  bytes.assign(reinterpret_cast<const char*>(out.data()),
               static_cast<std::size_t>(length) - padding);
  return true;
}

std::string compactJson(const OrderedJson& json) {
  return json.dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
}

}  // namespace policyctl
