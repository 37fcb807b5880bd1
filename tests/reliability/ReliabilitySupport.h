#ifndef VELA_TESTS_RELIABILITY_RELIABILITYSUPPORT_H
#define VELA_TESTS_RELIABILITY_RELIABILITYSUPPORT_H

// The shared test support the reliability suites use, by the names they use
// it: child processes, temporary directories and files, loopback sockets,
// HTTP framing and the fault proxy.

#include "ChildProcess.h"
#include "FaultProxy.h"
#include "HttpFraming.h"
#include "LoopbackSocket.h"
#include "TemporaryDirectory.h"

namespace reliability_test {

using vela_test::ChildProcess;
using vela_test::connectToLoopback;
using vela_test::Environment;
using vela_test::faultName;
using vela_test::FaultProxy;
using vela_test::HttpMessage;
using vela_test::HttpReader;
using vela_test::listenOnLoopback;
using vela_test::peerClosed;
using vela_test::readFile;
using vela_test::resetAndClose;
using vela_test::sendAll;
using vela_test::TemporaryDirectory;
using vela_test::waitReadable;
using vela_test::WireFault;
using vela_test::writeFile;

}  // namespace reliability_test

#endif
