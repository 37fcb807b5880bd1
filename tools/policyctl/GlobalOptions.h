#ifndef POLICYCTL_GLOBALOPTIONS_H
#define POLICYCTL_GLOBALOPTIONS_H

#include <string>

namespace policyctl {

enum class OutputFormat { kTable, kJson };

// The options every command accepts, before or after its name.
struct GlobalOptions {
  // Empty: the default repository file in the user's data directory.
  std::string url;
  std::string nameSpace = "root/cimv2";
  OutputFormat output = OutputFormat::kTable;
  // Empty: the installed schema, or the source tree's in a build tree.
  std::string schemaFile;
  std::string passwordFile;
  bool insecure = false;
  std::string caFile;
  // The longest a connection or a request to a CIMOM may take, in seconds;
  // 0: the CIM layer's defaults.
  double timeoutSeconds = 0;
  // Whether a missing password may be asked for on the terminal; false when
  // many hosts run at once (--hosts).
  bool mayPrompt = true;
};

}  // namespace policyctl

#endif
