/*
 * Turns argv into one run of a command and an exit status. runCommandLine binds the global options
 * to one GlobalOptions, lets the command modules register their subcommands, and adds the help
 * command last, because its footer text is built from the options and commands present by then.
 * After parsing, control goes to the help or version text, a usage message, the fan-out over
 * hosts, or a single Context in which the chosen command runs. What that command throws ends here
 * as one line on the error stream, with the status describeFailure gives it.
 */
#include <vela/cim/Version.h>
#include <vela/policy/Version.h>

#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "CommandRegistry.h"
#include "DecimalOption.h"
#include "Context.h"
#include "ErrorMapping.h"
#include "FanOut.h"
#include "GlobalOptions.h"
#include "Suggestions.h"

namespace policyctl {
namespace {

// CLI11 keeps references to these variables and fills them while parsing, so `options` and
// `output` must still exist when app.parse runs.
void addGlobalOptions(CLI::App& app, GlobalOptions& options, std::string& output) {
  app.add_option("--url", options.url,
                 "Where the rules are: memory:, sqlite:PATH, or a CIMOM at "
                 "http(s)://[user@]host[:port] (default: an SQLite file in "
                 "$XDG_DATA_HOME/vela-policy/)");
  app.add_option("--namespace", options.nameSpace, "The CIM namespace")->capture_default_str();
  app.add_flag("--create-namespace", options.createNamespace,
               "Embedded repository: make the namespace, with the policy schema, when it has "
               "none (only the default namespace is made without asking)");
  // The choice stays text until parsing is done. `output` must already hold its default when this
  // runs, since capture_default_str copies the current value into the help.
  app.add_option("--output", output, "table (for people) or json (for scripts)")
      ->check(CLI::IsMember({"table", "json"}))
      ->capture_default_str();
  app.add_option("--schema", options.schemaFile,
                 "The policy schema MOF loaded into a new embedded repository");
  app.add_option("--password-file", options.passwordFile,
                 "Read the CIMOM password from the first line of FILE");
  app.add_flag("--insecure", options.insecure, "HTTPS: do not verify the server's certificate");
  app.add_option("--ca-file", options.caFile, "HTTPS: trust the CA certificates in this PEM file");
  // Zero is refused because openConnection reads timeoutSeconds 0 as "not given" and leaves the
  // client's limits alone. With --timeout 5, the connect and request limits both become 5000 ms.
  app.add_option("--timeout", options.timeoutSeconds,
                 "CIMOM: seconds to wait for the connection and for each reply (default 10 "
                 "and 60)")
      ->transform(decimalNumber(86400))
      ->check([](const std::string& seconds) {
        // To CLI11 an empty string means the value passed; other text is the error message.
        return seconds == "0" ? std::string("the timeout must be at least 1 second")
                              : std::string();
      });
  app.add_flag("--debug", options.debug,
               "CIMOM: trace each request (operation, target, HTTP status, time) on standard "
               "error; never a password");
}

// `policyctl help [COMMAND]`, and the global options at the foot of every
// command's --help, since they may be given after the command's name too.
CLI::App* addHelpCommand(CLI::App& app, std::string& topic) {
  std::string globals = "Global options (before or after the command's name):\n";
  for (const CLI::Option* option : app.get_options()) {
    const std::vector<std::string>& names = option->get_lnames();
    // Long names come without their dashes. --help is skipped because a command's own help lists
    // it already.
    if (std::find(names.begin(), names.end(), "help") != names.end()) continue;
    globals += CLI::Formatter().make_option(option, false);
  }
  // With a filter CLI11 returns the registered subcommands; without one it returns those parsed,
  // and nothing is parsed yet. "help" is added after this loop, so it does not get this footer.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    command->footer(globals);
  }
  CLI::App* help = app.add_subcommand("help", "Show the help of policyctl, or of COMMAND.");
  help->add_option("COMMAND", topic, "A command's name");
  return help;
}

int printHelp(CLI::App& app, const std::string& topic, std::ostream& out, std::ostream& err) {
  if (topic.empty()) {
    // App::help() would show the help of the command parsed: "help" itself.
    out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
    return toInt(ExitStatus::kOk);
  }
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    if (command->get_name() == topic && topic != "help") {
      out << command->help(app.get_name());
      return toInt(ExitStatus::kOk);
    }
  }
  // An empty suggestion means no name was close enough, and the "did you mean" part is then left
  // out.
  const std::string suggestion = nearest(topic, commandNames(app));
  err << "policyctl: unknown command \"" << oneLine(topic) << "\""
      << (suggestion.empty() ? "" : "; did you mean \"" + suggestion + "\"?")
      << " (see policyctl help)\n";
  return toInt(ExitStatus::kUsage);
}

}  // namespace

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  GlobalOptions options;
  std::string output = "table";
  CLI::App app(
      "Create, edit, store and load policy rules kept in a CIM object manager.\n"
      "The password of a CIMOM is never given on the command line: use "
      "--password-file, VELA_PASSWORD or the prompt.",
      "policyctl");
  // At most one command; none is reported after parsing, so that a word
  // that names no command is reported as such.
  app.require_subcommand(0, 1);
  // Subcommands copy this setting from their parent when they are created, so it must come before
  // the first add_subcommand. It lets a global option stand after the command's name.
  app.fallthrough();
  app.footer(
      "Exit status: 0 done, 1 other failure, 2 usage, 3 not found, 4 already exists, "
      "5 server (CIM) error, 6 connection, 7 authentication, 8 TLS, 9 repository, "
      "10 commit incomplete, 11 check found problems, 12 failed on some hosts (--hosts), 130/143 "
      "interrupted (SIGINT/SIGTERM) during a commit to a "
      "CIMOM; diff: 1 when something would change.");
  app.set_version_flag("--version", std::string("policyctl ") + POLICYCTL_VERSION +
                                        "\nlibvela-policy " + getPolicyLibraryVersion() +
                                        ", libvela-cim " + cim::libraryVersion() + "\n" +
                                        cim::componentVersions());
  addGlobalOptions(app, options, output);
  FanOutOptions fanOut;
  addFanOutOptions(app, fanOut);

  // The registry owns the values the commands' options are bound to, so it has to outlive both the
  // parsing and the run.
  CommandRegistry registry(app);
  addRuleQueryCommands(registry);
  addRuleEditCommands(registry);
  addConditionCommands(registry);
  addActionCommands(registry);
  addDemoCommand(registry);
  addCheckCommand(registry);
  addRuleSetCommands(registry);
  std::string helpTopic;
  CLI::App* help = addHelpCommand(app, helpTopic);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions too, with exit code 0; their text goes to
    // `out`.
    if (e.get_exit_code() == 0) return app.exit(e, out, err);
    std::string what = e.what();
    // For words left over, a more exact message replaces CLI11's own when describeUnexpected finds
    // one.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
      const std::string typo = describeUnexpected(app, argc, argv);
      if (!typo.empty()) what = typo;
    }
    err << "policyctl: " << oneLine(what) << " (see policyctl --help)\n";
    return toInt(ExitStatus::kUsage);
  }
  // "help" is not in the registry, so chosen() would return null for it and the run would end as
  // "no command given".
  if (help->parsed()) return printHelp(app, helpTopic, out, err);
  const CommandRegistry::Command* command = registry.chosen();
  if (!command) {
    err << "policyctl: no command given (see policyctl --help)\n";
    return toInt(ExitStatus::kUsage);
  }
  options.output = output == "json" ? OutputFormat::kJson : OutputFormat::kTable;
  if (fanOut.requested()) return runOnHosts(*command, options, fanOut, out, err);

  Context context(options, out, err);
  try {
    CommandRegistry::run(*command, context);
    // Output that did not reach its file (a full disk, a closed standard
    // output) is a failure: a script must not take a cut listing for all.
    errno = 0;
    out.flush();
    if (!out) {
      // Saved at once, because writing to `err` may change errno. It is 0 when the stream had
      // already failed before the flush, and the message then gives no reason.
      const int error = errno;
      err << "policyctl: cannot write the output"
          << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
      return toInt(ExitStatus::kInternal);
    }
    return toInt(context.status());
  } catch (...) {
    // Flushed first so that output already produced comes before the error line. The context is
    // declared outside the try block so that its password is still at hand for scrubbing the
    // message.
    out.flush();
    const Failure failure = describeFailure(std::current_exception(), context.password());
    err << "policyctl: " << oneLine(failure.what()) << '\n';
    return toInt(failure.status());
  }
}

}  // namespace policyctl
