/*
 * Loads a file of user:password lines and checks HTTP Basic headers against it. load() refuses a
 * file that others may access, then keeps a SHA-256 digest of each whole line together with its
 * user name. accepts() decodes the header to the same user:password form and compares digests, so
 * no password is kept after loading. A Credentials object is only read after load() returns it.
 */
#include "Credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "types/Text.h"

namespace vela {
namespace server {

namespace {

Credentials::Digest digestOf(const std::string& text) {
  Credentials::Digest digest;
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return digest;
}

// Keeps only the permission bits: a mode of 0100640 comes out as "0640".
std::string octal(unsigned mode) {
  std::ostringstream out;
  out << '0' << std::oct << (mode & 0777);
  return out.str();
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw std::runtime_error("credentials file " + path + ": " + why);
}

// Strict base64 (RFC 4648, with padding). Returns false for anything else.
bool decodeBase64(const std::string& text, std::string& out) {
  // Base64 works in groups of four characters. The cap of 4096 characters bounds the decoded pair
  // at 3072 bytes.
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return false;
  std::size_t padding = 0;
  // At most two "=" at the end count as padding. One anywhere else, as in "ab=c", fails the
  // alphabet test below.
  if (text[text.size() - 1] == '=') ++padding;
  if (text[text.size() - 2] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/';
    if (!valid) return false;
  }
  std::string decoded(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&decoded[0]),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes, which are cut off here: "YTo=" decodes to 3
  // bytes, less 1 for the padding, which leaves "a:".
  decoded.resize(static_cast<std::size_t>(length) - padding);
  out = decoded;
  return true;
}

std::string printable(std::string s) { return cim::text::printable(std::move(s), 64); }

}  // namespace

Credentials Credentials::load(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) refuse(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) refuse(path, "not a regular file");
  // 077 covers every permission of group and others: for mode 0640 the result is 040, so the file
  // is refused.
  if ((info.st_mode & 077) != 0) {
    refuse(path, "group or others may access it (mode " + octal(info.st_mode) +
                     "); make it private with chmod 600");
  }
  std::ifstream in(path);
  if (!in) refuse(path, "cannot be read");
  Credentials credentials;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Drops the carriage return of a CRLF line end, which would otherwise become part of the
    // password and of its digest.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      refuse(path, "line " + std::to_string(number) + " is not user:password");
    }
    if (colon == 0) refuse(path, "line " + std::to_string(number) + " has an empty user name");
    // The digest covers the line as it stands, spaces included, because accepts() hashes the
    // decoded "user:password" in the same form.
    credentials.m_digests.push_back(digestOf(line));
    credentials.m_users.push_back(line.substr(0, colon));
  }
  // getline stops at a read error just as it does at the end of the file. Without this test a
  // half-read file would pass as a shorter list.
  if (in.bad()) refuse(path, "cannot be read");
  if (credentials.m_digests.empty()) refuse(path, "lists no user");
  return credentials;
}

bool Credentials::lists(const std::string& user) const {
  for (const std::string& listed : m_users) {
    if (listed == user) return true;
  }
  return false;
}

bool Credentials::accepts(const std::string& authorization, std::string& user) const {
  user.clear();
  const std::size_t space = authorization.find(' ');
  if (space == std::string::npos) return false;
  // The scheme name is matched in any case, and several spaces after it are allowed.
  if (cim::text::lowerAscii(authorization.substr(0, space)) != "basic") return false;
  const std::size_t start = authorization.find_first_not_of(' ', space);
  std::string pair;
  if (start == std::string::npos || !decodeBase64(authorization.substr(start), pair)) return false;
  const std::size_t colon = pair.find(':');
  if (colon == std::string::npos) return false;
  // Set before the comparison, so the caller also has the name when the password is wrong.
  user = printable(pair.substr(0, colon));
  const Digest presented = digestOf(pair);
  bool match = false;
  // Goes through all digests even after a match, and CRYPTO_memcmp takes the same time wherever
  // the bytes differ, so the response time does not show which entry matched.
  for (const Digest& digest : m_digests) {
    match |= CRYPTO_memcmp(digest.data(), presented.data(), digest.size()) == 0;
  }
  return match;
}

}  // namespace server
}  // namespace vela
