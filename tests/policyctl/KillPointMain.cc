// policyctl_killpoint: policyctl with every client it opens wrapped in a
// KillPointHandle, for tests that cut a command at each of its requests.
// The environment says where (KillPointHandle.h): VELA_KILL_AFTER_REQUEST,
// VELA_KILL_SIGNAL, VELA_COUNT_REQUESTS. Without them it is policyctl.

#include <iostream>
#include <memory>

#include "ClientDecorator.h"
#include "CommandLine.h"
#include "KillPointHandle.h"

int main(int argc, char** argv) {
  vela_test::KillPoints& points = vela_test::KillPoints::fromEnvironment();
  policyctl::setClientDecorator([&points](std::shared_ptr<cim::CIMClientHandle> opened) {
    return std::make_shared<vela_test::KillPointHandle>(std::move(opened), points);
  });
  return policyctl::runCommandLine(argc, argv, std::cout, std::cerr);
}
