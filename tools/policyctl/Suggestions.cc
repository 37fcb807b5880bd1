/*
 * Works out why a command line was refused by walking argv a second time. describeUnexpected
 * resolves each word against the program and, once a command has been named, against that command
 * too; it stops at the first word that resolves to nothing. The names that would have fitted then
 * go to nearest, which picks one by beginning or by edit distance, and didYouMean turns the pick
 * into the end of the message.
 */
#include "Suggestions.h"

#include <algorithm>

namespace policyctl {
namespace {

// The optimal string alignment distance: insertions, deletions,
// substitutions and transpositions of neighbours, each one edit.
std::size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. Row and
  // column 0 compare with the empty string, so they hold plain counts of insertions or deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of neighbours continues from the state before both letters: "ab" to "ba" takes
      // d[0][0] + 1 = 1, where two substitutions would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The option of the program or of `command` (when not null) named `name`.
const CLI::Option* findOption(const CLI::App& app, const CLI::App* command,
                              const std::string& name) {
  if (command) {
    // The command is asked first, so its own option wins over one of the same name in the program.
    if (const CLI::Option* o = command->get_option_no_throw(name)) return o;
  }
  return app.get_option_no_throw(name);
}

std::string didYouMean(const std::string& suggestion, bool quoted) {
  // No suggestion adds nothing, so callers can append the result unconditionally.
  if (suggestion.empty()) return std::string();
  return "; did you mean " + (quoted ? "\"" + suggestion + "\"" : suggestion) + "?";
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
  // A beginning names a candidate when it has three letters past its dashes.
  const std::size_t letters = word.find_first_not_of('-');
  // "--out" has 5 - 2 = 3 letters and qualifies, "--ou" does not. A word that is empty or all
  // dashes gives npos.
  const bool beginsEnough = letters != std::string::npos && word.size() - letters >= 3;
  std::string best;
  // One more than the two edits allowed, as the comparison below is strict; that also lets the
  // earlier candidate win a tie.
  std::size_t bestDistance = 3;
  for (const std::string& candidate : candidates) {
    // A beginning wins at once, even over an earlier candidate already held in `best`.
    if (beginsEnough && candidate.compare(0, word.size(), word) == 0) return candidate;
    const std::size_t distance = editDistance(word, candidate);
    // "ruels" is one swap from "rules", and 2 * 1 < 5 accepts it; for "ab" one edit is already too
    // many, since 2 < 2 fails.
    if (distance < bestDistance && 2 * distance < word.size()) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<std::string> commandNames(CLI::App& app) {
  std::vector<std::string> names;
  // The filter accepts every command; without one, CLI11 returns just the commands that were
  // parsed.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      // CLI11 keeps long names without dashes; they are put back so that candidates compare with
      // words as typed.
      if (name != "help") names.push_back("--" + name);
    }
  }
  return names;
}

std::string describeUnexpected(CLI::App& app, int argc, char** argv) {
  CLI::App* command = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // What follows "--" is positional, so it is not checked as an option or a command.
    if (arg == "--") break;
    if (arg.size() > 1 && arg[0] == '-') {
      // "--url=x" is looked up as "--url"; without '=' find gives npos and the whole word is the
      // name.
      const std::string name = arg.substr(0, arg.find('='));
      const CLI::Option* option = findOption(app, command, name);
      if (!option) {
        std::vector<std::string> candidates = optionNames(app);
        if (command) {
          const std::vector<std::string> own = optionNames(*command);
          candidates.insert(candidates.end(), own.begin(), own.end());
        }
        return "unknown option " + name + didYouMean(nearest(name, candidates), false);
      }
      // The option's value, when it takes one and it is not after '='.
      if (option->get_type_size_max() > 0 && name.size() == arg.size()) ++i;
      continue;
    }
    if (command) continue;  // the command's own arguments
    CLI::App* named = nullptr;
    for (CLI::App* candidate : app.get_subcommands([](CLI::App*) { return true; })) {
      if (candidate->get_name() == arg) named = candidate;
    }
    if (!named) {
      return "unknown command \"" + arg + "\"" + didYouMean(nearest(arg, commandNames(app)), true);
    }
    command = named;
  }
  return std::string();
}

}  // namespace policyctl
