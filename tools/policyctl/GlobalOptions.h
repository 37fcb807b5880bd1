#ifndef POLICYCTL_GLOBALOPTIONS_H
#define POLICYCTL_GLOBALOPTIONS_H

#include <string>

namespace policyctl {

enum class OutputFormat { kTable, kJson };

// The namespace used when --namespace is not given; an embedded repository
// makes it ready on first use without being asked.
constexpr const char kDefaultNameSpace[] = "root/cimv2";

// The options every command accepts, before or after its name.
struct GlobalOptions {
  // Empty: the default repository file in the user's data directory.
  std::string url;
  std::string nameSpace = kDefaultNameSpace;
  // An embedded repository may make a namespace it lacks (--create-namespace).
  bool createNamespace = false;
  OutputFormat output = OutputFormat::kTable;
  // Empty: the installed schema, or the source tree's in a build tree.
  std::string schemaFile;
  std::string passwordFile;
  bool insecure = false;
  std::string caFile;
  // --timeout: seconds for connecting and for each reply; 0 keeps the
  // client's own limits.
  unsigned long timeoutSeconds = 0;
  // --debug: each CIM request of a CIMOM traced on standard error.
  bool debug = false;
  // Whether a missing password may be asked for on the terminal; false when
  // many hosts run at once (--hosts).
  bool mayPrompt = true;
};

}  // namespace policyctl

#endif
