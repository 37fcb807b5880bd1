#include "JsonText.h"

#include <openssl/evp.h>

#include <vector>

namespace policyctl {
namespace {

// The number of continuation bytes a lead byte announces, or -1 for a byte
// that cannot start a sequence.
int continuationCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

std::string encodeBase64(const std::string& bytes) {
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

}  // namespace

bool isUtf8(const std::string& bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const int more = continuationCount(lead);
    if (more < 0 || size - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
    }
    if (more >= 2) {
      const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
      if (lead == 0xE0 && second < 0xA0) return false;  // overlong
      if (lead == 0xED && second > 0x9F) return false;  // surrogate
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
    }
    i += 1 + static_cast<std::size_t>(more);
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
      if (i + 2 < base64.size()) return false;
      ++padding;
    } else if (padding > 0 || !isBase64Character(c)) {
      return false;
    }
  }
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
