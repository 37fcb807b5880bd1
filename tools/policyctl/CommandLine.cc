#include "CommandLine.h"

#include <algorithm>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "CommandRegistry.h"
#include "Context.h"
#include "ErrorMapping.h"
#include "FanOut.h"
#include "GlobalOptions.h"

namespace policyctl {
namespace {

// Messages are one line, whatever a server put into its description.
std::string oneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

void addGlobalOptions(CLI::App& app, GlobalOptions& options, std::string& output) {
  app.add_option("--url", options.url,
                 "Where the rules are: memory:, sqlite:PATH, or a CIMOM at "
                 "http(s)://[user@]host[:port] (default: an SQLite file in "
                 "$XDG_DATA_HOME/vela-policy/)");
  app.add_option("--namespace", options.nameSpace, "The CIM namespace")->capture_default_str();
  app.add_option("--output", output, "table (for people) or json (for scripts)")
      ->check(CLI::IsMember({"table", "json"}))
      ->capture_default_str();
  app.add_option("--schema", options.schemaFile,
                 "The policy schema MOF loaded into a new embedded repository");
  app.add_option("--password-file", options.passwordFile,
                 "Read the CIMOM password from the first line of FILE");
  app.add_flag("--insecure", options.insecure, "HTTPS: do not verify the server's certificate");
  app.add_option("--ca-file", options.caFile, "HTTPS: trust the CA certificates in this PEM file");
  app.add_option("--timeout", options.timeoutSeconds,
                 "The longest a connection or a request to a CIMOM may take, in seconds")
      ->check(CLI::Range(0.001, 86400.0));
}

}  // namespace

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  GlobalOptions options;
  std::string output = "table";
  CLI::App app("Create, edit, store and load policy rules kept in a CIM object manager.\n"
               "The password of a CIMOM is never given on the command line: use "
               "--password-file, VELA_PASSWORD or the prompt.",
               "policyctl");
  // At most one command; none is reported after parsing, so that a word
  // that names no command is reported as such.
  app.require_subcommand(0, 1);
  app.fallthrough();
  app.footer(
      "Exit status: 0 done, 1 other failure, 2 usage, 3 not found, 4 already exists, "
      "5 server (CIM) error, 6 connection, 7 authentication, 8 TLS, 9 repository, "
      "10 commit incomplete, 12 failed on some hosts (--hosts), 130/143 interrupted "
      "(SIGINT/SIGTERM) during a commit to a "
      "CIMOM.");
  app.set_version_flag("--version", POLICYCTL_VERSION);
  addGlobalOptions(app, options, output);
  FanOutOptions fanOut;
  addFanOutOptions(app, fanOut);

  CommandRegistry registry(app);
  addRuleQueryCommands(registry);
  addRuleEditCommands(registry);
  addConditionCommands(registry);
  addActionCommands(registry);
  addDemoCommand(registry);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err);
    err << "policyctl: " << oneLine(e.what()) << " (see policyctl --help)\n";
    return toInt(ExitStatus::kUsage);
  }
  const CommandRegistry::Command* command = registry.chosen();
  if (!command) {
    err << "policyctl: no command given (see policyctl --help)\n";
    return toInt(ExitStatus::kUsage);
  }
  options.output = output == "json" ? OutputFormat::kJson : OutputFormat::kTable;
  if (fanOut.requested()) return runOnHosts(*command, options, fanOut, out, err);

  Context context(options, out);
  try {
    CommandRegistry::run(*command, context);
    out.flush();
    return toInt(ExitStatus::kOk);
  } catch (...) {
    out.flush();
    const Failure failure = describeFailure(std::current_exception(), context.password());
    err << "policyctl: " << oneLine(failure.what()) << '\n';
    return toInt(failure.status());
  }
}

}  // namespace policyctl
