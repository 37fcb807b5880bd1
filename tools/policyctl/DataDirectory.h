#ifndef POLICYCTL_DATADIRECTORY_H
#define POLICYCTL_DATADIRECTORY_H

#include <string>

namespace policyctl {

// The path of the default repository file, "<data>/vela-policy/repository.db",
// where <data> is $XDG_DATA_HOME when it is set to an absolute path, else
// $HOME/.local/share. Creates the missing directories (mode 0700).
// Throws: Failure kRepository when neither variable gives a directory or a
// directory cannot be created.
std::string defaultRepositoryFile();

}  // namespace policyctl

#endif
