#ifndef POLICYCTL_SUGGESTIONS_H
#define POLICYCTL_SUGGESTIONS_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace policyctl {

// Of `candidates`, the one nearest to `word` when it is near enough to be a
// likely typo (at most two edits, an edit being a letter added, removed,
// replaced or two neighbours swapped, and fewer than half its letters; or a
// candidate that `word` begins); empty otherwise.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

// What is wrong with a command line that `app` refused with too many
// arguments: the first word that names no command, or the first option that
// neither the program nor the command it names has, with the nearest name
// when there is one:
//   unknown command "rule"; did you mean "rules"?
//   unknown option --outptu; did you mean --output?
// Empty when neither is found (the parser's own message then stands).
std::string describeUnexpected(CLI::App& app, int argc, char** argv);

// The names of the commands of `app`.
std::vector<std::string> commandNames(CLI::App& app);

// The long names ("--url") of the options of `command`, without --help.
std::vector<std::string> optionNames(const CLI::App& command);

}  // namespace policyctl

#endif
