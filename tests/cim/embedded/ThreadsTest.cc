// One EmbeddedHandle used from several threads at once, as a server uses it.

#include <gtest/gtest.h>

#include <thread>

#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

class ThreadsTest : public BackendTest {};
VELA_BOTH_BACKENDS(ThreadsTest);

// Each round creates, reads, modifies and lists, so the threads keep meeting inside the handle.
// Keys such as "t2-7" never clash between threads.
TEST_P(ThreadsTest, ConcurrentOperationsOnOneHandleAllTakeEffect) {
  constexpr int kThreads = 6, kEach = 40;
  std::vector<std::thread> threads;
  // Sized before the first thread starts, so each thread writes only its own slot and no lock is
  // needed.
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // The thread index is captured by value because the loop changes it while earlier threads
    // still run.
    threads.emplace_back([&, t] {
      try {
        CIMClient client(m_handle, kNameSpace);  // a client per thread, one shared handle
        for (int i = 0; i < kEach; ++i) {
          const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
          CIMObjectPath path = client.createInstance(element(name.c_str(), 0));
          CIMInstance got = client.getInstance(path);
          got.setProperty("Count", CIMValue(UInt16(i)));
          client.modifyInstance(got);
          if (i % 2) client.deleteInstance(path);
          client.enumInstanceNamesE("Test_Element");
        }
      } catch (const std::exception& e) {
        // An exception leaving a thread function would end the whole process, so it is kept as
        // text for the main thread.
        failures[t] = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");

  CIMInstanceEnumeration left = CIMClient(reopen(), kNameSpace).enumInstancesE("Test_Element");
  // Rounds with odd i delete their instance: 20 of 40 stay per thread, 120 in all, each with an
  // even Count.
  EXPECT_EQ(left.numberOfElements(), static_cast<std::size_t>(kThreads * kEach / 2));
  while (left.hasMoreElements()) {
    CIMInstance i = left.nextElement();
    EXPECT_EQ(i.getPropertyValue("Count").toUInt16() % 2, 0) << i.getPath().toString();
  }
}

}  // namespace
}  // namespace embedded_test
