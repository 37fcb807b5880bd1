/*
 * Turns a text list of hosts into one set of options per host, reading it line by line. Each line
 * is cut into tokens: a first token holding "://" makes the line a host, and any other line with
 * tokens changes the settings that later hosts inherit. Values are layered, with the global
 * defaults lowest, then the settings lines in reading order, then the host's own line. The first
 * bad line throws with its source and number, so a caller gets the whole list or nothing.
 */
#include "Inventory.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <utility>

#include "Failure.h"

namespace policyctl {
namespace {

// A timeout longer than a day is a mistake, not a wish.
constexpr double kMaxTimeoutSeconds = 86400;

// What the settings of a line, or of a settings line, say. Empty: not said.
struct Settings {
  std::string nameSpace;
  std::string passwordFile;
  std::string caFile;
  // Zero can stand for "not said" because seconds() accepts only values above 0.
  double timeoutSeconds = 0;
};

// Made anew for each line that has tokens. It keeps references to the source name and base
// directory, so both strings must outlive it.
class LineParser {
 public:
  LineParser(const std::string& source, std::size_t line, const std::string& baseDirectory)
      : m_source(source), m_line(line), m_base(baseDirectory) {}

  Failure error(const std::string& what) const {
    return Failure(ExitStatus::kUsage, m_source + ":" + std::to_string(m_line) + ": " + what);
  }

  // Applies `token` (NAME=VALUE) to `settings`; `said` holds the names
  // given on this line so far.
  void apply(const std::string& token, Settings& settings, std::set<std::string>& said) const {
    const std::size_t equals = token.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw error("expected a setting NAME=VALUE (namespace, password-file, ca-file, timeout)");
    }
    const std::string name = token.substr(0, equals);
    const std::string value = token.substr(equals + 1);
    if (name != "namespace" && name != "password-file" && name != "ca-file" && name != "timeout") {
      throw error("unknown setting \"" + name +
                  "\" (known: namespace, password-file, ca-file, timeout)");
    }
    // insert() reports false for a name already in the set, so "timeout=5 timeout=5" is refused
    // even though the values agree.
    if (!said.insert(name).second) throw error(name + " is given twice");
    // An empty value has to be refused here: over() would take it for a setting not given, and
    // path() reads the first character.
    if (value.empty()) throw error(name + " has no value");
    if (name == "namespace") settings.nameSpace = value;
    if (name == "password-file") settings.passwordFile = path(value);
    if (name == "ca-file") settings.caFile = path(value);
    if (name == "timeout") settings.timeoutSeconds = seconds(value);
  }

  // Checks that `url` is http(s) with a host, no password and no path.
  void checkUrl(const std::string& url) const {
    std::size_t authority = 0;
    if (url.compare(0, 7, "http://") == 0) {
      authority = 7;
    } else if (url.compare(0, 8, "https://") == 0) {
      authority = 8;
    } else {
      throw error("a host must be an http:// or https:// URL");
    }
    std::size_t end = url.find_first_of("/?#", authority);
    if (end == std::string::npos) end = url.size();
    const std::string hostPart = url.substr(authority, end - authority);
    const std::size_t at = hostPart.rfind('@');
    if (at != std::string::npos && hostPart.substr(0, at).find(':') != std::string::npos) {
      throw error(
          "the URL must not hold a password: give password-file=FILE, "
          "--password-file or VELA_PASSWORD");
    }
    if (hostPart.size() == (at == std::string::npos ? 0 : at + 1)) {
      throw error("the URL names no host");
    }
    if (end != url.size() && url.substr(end) != "/") {
      throw error("nothing but \"/\" may follow the host and port");
    }
  }

 private:
  std::string path(const std::string& value) const {
    // The base is prepended as it stands, so it must end in a slash or be empty: "/etc/vela/" and
    // "pw" give "/etc/vela/pw".
    return value[0] == '/' ? value : m_base + value;
  }

  double seconds(const std::string& value) const {
    // strtod reports overflow only through errno, which it does not clear on success, so an old
    // error would otherwise reject a good number. The end pointer must reach the end of the value,
    // which refuses "30s"; isfinite refuses "nan", which would pass both range comparisons.
    errno = 0;
    char* end = nullptr;
    const double s = std::strtod(value.c_str(), &end);
    if (errno != 0 || end != value.c_str() + value.size() || !std::isfinite(s) || s <= 0 ||
        s > kMaxTimeoutSeconds) {
      throw error("timeout must be a number of seconds above 0, at most 86400");
    }
    return s;
  }

  const std::string& m_source;
  std::size_t m_line;
  const std::string& m_base;
};

// `text` up to its comment, split at blanks.
std::vector<std::string> tokensOf(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word[0] == '#') break;
    tokens.push_back(word);
  }
  return tokens;
}

// `what` over `base`: each setting `what` says replaces that of `base`.
Settings over(const Settings& base, const Settings& what) {
  // Works on a copy, so a host line can be laid over the inherited settings without changing them
  // for the hosts that follow.
  Settings s = base;
  if (!what.nameSpace.empty()) s.nameSpace = what.nameSpace;
  if (!what.passwordFile.empty()) s.passwordFile = what.passwordFile;
  if (!what.caFile.empty()) s.caFile = what.caFile;
  if (what.timeoutSeconds > 0) s.timeoutSeconds = what.timeoutSeconds;
  return s;
}

}  // namespace

std::vector<InventoryHost> parseInventory(std::istream& in, const std::string& source,
                                          const GlobalOptions& defaults,
                                          const std::string& baseDirectory) {
  Settings inherited;
  inherited.nameSpace = defaults.nameSpace;
  inherited.passwordFile = defaults.passwordFile;
  inherited.caFile = defaults.caFile;
  inherited.timeoutSeconds = defaults.timeoutSeconds;

  std::vector<InventoryHost> hosts;
  // Each host once: a command is not to run twice on one namespace.
  std::set<std::pair<std::string, std::string>> seen;
  std::size_t lineNumber = 0;
  for (std::string text; std::getline(in, text);) {
    ++lineNumber;
    const std::vector<std::string> tokens = tokensOf(text);
    if (tokens.empty()) continue;
    const LineParser parser(source, lineNumber, baseDirectory);
    const bool isHost = tokens[0].find("://") != std::string::npos;
    if (isHost) parser.checkUrl(tokens[0]);
    Settings own;
    std::set<std::string> said;
    for (std::size_t i = isHost ? 1 : 0; i < tokens.size(); ++i) parser.apply(tokens[i], own, said);
    if (!isHost) {
      // Settings lines add up: after "namespace=a" and then "timeout=9", later hosts get both.
      inherited = over(inherited, own);
      continue;
    }
    const Settings s = over(inherited, own);
    // The namespace compared is the one in effect after layering, so the same URL may appear again
    // under another namespace, whether that comes from its own line or from a settings line.
    if (!seen.insert({tokens[0], s.nameSpace}).second) {
      throw parser.error("this host and namespace are named on an earlier line");
    }
    InventoryHost host;
    host.line = lineNumber;
    host.name = tokens[0];
    host.options = defaults;
    host.options.url = tokens[0];
    host.options.nameSpace = s.nameSpace;
    host.options.passwordFile = s.passwordFile;
    host.options.caFile = s.caFile;
    // Whole seconds, as --timeout takes them: a part of one rounds up.
    host.options.timeoutSeconds = static_cast<unsigned long>(std::ceil(s.timeoutSeconds));
    // Many hosts run at once: a password comes from a file or the
    // environment, never from a prompt.
    host.options.mayPrompt = false;
    hosts.push_back(std::move(host));
  }
  // getline ends the loop on a read error just as at the end of the input. Checking bad() first
  // keeps a broken read from passing as a shorter list or as one without hosts.
  if (in.bad()) throw Failure(ExitStatus::kUsage, "cannot read the inventory " + source);
  if (hosts.empty()) throw Failure(ExitStatus::kUsage, source + ": no hosts");
  return hosts;
}

std::vector<InventoryHost> readInventory(const std::string& path, const GlobalOptions& defaults) {
  if (path == "-") return parseInventory(std::cin, "standard input", defaults, std::string());
  std::ifstream file(path);
  if (!file) {
    throw Failure(ExitStatus::kUsage,
                  "cannot read the inventory " + path + ": " + std::strerror(errno));
  }
  // Keeps the slash, as path() needs it: "conf/hosts" gives "conf/", while plain "hosts" gives an
  // empty base and so the working directory.
  const std::size_t slash = path.rfind('/');
  return parseInventory(file, path, defaults,
                        slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

}  // namespace policyctl
