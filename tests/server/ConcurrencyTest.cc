// Clients on several threads at once, each with its own connection: every
// create lands exactly once and every reader sees complete instances.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"

namespace {

using namespace cim;
using vela::test::RunningServer;

// Together with kSystemsPerThread this gives 8 * 25 = 200 instances, the count expected at the
// end.
const int kThreads = 8;
const int kSystemsPerThread = 25;

TEST(ConcurrencyTest, ParallelClientsCreateAndReadSafely) {
  vela::server::CimServerOptions options;
  options.threads = kThreads;
  RunningServer running(options);
  // Atomic because all client threads may add to it at the same time.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value since the loop changes it while the threads run. The rest is
    // captured by reference, and outlives the threads because they are joined below.
    threads.emplace_back([&, t] {
      try {
        CIMClient client(String(running.url()), "root/cimv2");
        for (int i = 0; i < kSystemsPerThread; ++i) {
          // Thread and round make each key unique, as in "host-3-7", so no create can be refused
          // as a duplicate.
          const std::string name = "host-" + std::to_string(t) + "-" + std::to_string(i);
          CIMInstance system("Vantrel_UnitaryComputerSystem");
          system.setProperty("CreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
          system.setProperty("Name", CIMValue(name.c_str()));
          system.setProperty("ElementName", CIMValue(std::string(200, 'e').c_str()));
          const CIMInstance back = client.getInstance(client.createInstance(system));
          if (back.getPropertyValue("Name") != CIMValue(name.c_str())) ++failures;
          CIMInstanceEnumeration all = client.enumInstancesE("Vantrel_UnitaryComputerSystem");
          while (all.hasMoreElements()) {
            // Each system is stored with exactly three properties, so another number means that a
            // reader saw an instance half written by another thread.
            if (all.nextElement().getProperties().size() != 3) ++failures;
          }
        }
      } catch (const std::exception& e) {
        // An exception that left the thread function would end the whole test program through
        // std::terminate.
        ADD_FAILURE() << e.what();
        ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // Counted by a new client after the joins: fewer than 200 means a lost create, more a doubled
  // one.
  CIMClient client(String(running.url()), "root/cimv2");
  EXPECT_EQ(client.enumInstanceNamesE("Vantrel_UnitaryComputerSystem").numberOfElements(),
            static_cast<std::size_t>(kThreads * kSystemsPerThread));
}

}  // namespace
