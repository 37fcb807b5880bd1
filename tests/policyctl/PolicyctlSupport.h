#ifndef VELA_TESTS_POLICYCTL_POLICYCTLSUPPORT_H
#define VELA_TESTS_POLICYCTL_POLICYCTLSUPPORT_H

// The shared test support the policyctl suites use, by the names they use
// it: the built programs run as child processes (policyctl with a given
// environment, nothing inherited), temporary directories and files, and
// loopback ports.

#include "ChildProcess.h"
#include "LoopbackSocket.h"
#include "TemporaryDirectory.h"

namespace policyctl_test {

using vela_test::ChildProcess;
using vela_test::Environment;
using vela_test::fileExists;
using vela_test::readFile;
using vela_test::runOnTerminal;
using vela_test::runProgram;
using vela_test::RunResult;
using vela_test::TemporaryDirectory;
using vela_test::unusedLoopbackPort;
using vela_test::writeFile;

}  // namespace policyctl_test

#endif
