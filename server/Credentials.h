#ifndef VELA_SERVER_CREDENTIALS_H
#define VELA_SERVER_CREDENTIALS_H

// The users the server accepts with HTTP Basic authentication.

#include <array>
#include <string>
#include <vector>

namespace vela {
namespace server {

// The accepted user:password pairs, kept only as SHA-256 digests.
// Immutable after loading, so safe to share between threads.
class Credentials {
 public:
  // Reads `path`: one "user:password" per line (the password is everything
  // after the first ":"); empty lines and lines starting with "#" are
  // skipped.
  // Throws: std::runtime_error naming the file (and the line, never its
  //         text) when it cannot be read, is not a regular file, is readable
  //         or writable by group or others, holds no user, or holds a line
  //         without ":" or with an empty user name.
  static Credentials load(const std::string& path);

  // Returns true when `authorization` (the Authorization header's value) is
  // "Basic " and the base64 of a listed user:password. Takes the same time
  // for every listed user whatever the input. Sets `user` to the user name
  // presented (control bytes as "?"), or empty when none could be read.
  bool accepts(const std::string& authorization, std::string& user) const;
  // True when `user` is a listed user name. A name that is not may well be a
  // password typed in the wrong place: it is never to be logged.
  bool lists(const std::string& user) const;

  using Digest = std::array<unsigned char, 32>;

 private:
  std::vector<Digest> m_digests;
  std::vector<std::string> m_users;
};

}  // namespace server
}  // namespace vela

#endif
