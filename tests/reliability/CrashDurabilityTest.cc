// vela-cimserver on an sqlite: repository, killed with SIGKILL at random
// moments while several clients create, modify and delete records. After
// every restart each acknowledged operation is there with its value, an
// operation whose answer never came is either wholly there or not at all,
// every stored record is whole, and SQLite finds the file intact.
//
// VELA_LONG=1 runs 100 kills instead of a few.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/Exception.h>

#include "Records.h"
#include "ReliabilitySupport.h"

namespace reliability_test {
namespace {

constexpr int kClients = 4;
constexpr int kKeysPerClient = 6;
constexpr int kShortKills = 3;
constexpr int kLongKills = 100;
// The kill comes this many milliseconds after the clients start.
constexpr int kEarliestKillMs = 20;
constexpr int kLatestKillMs = 250;
constexpr const char kNameSpace[] = "root/cimv2";

using States = std::map<std::string, RecordState>;

// One client's share of a round: the keys it alone writes, their states as
// acknowledged, and the operation cut off by the kill, if any.
struct ClientRound {
  std::vector<std::string> keys;
  States acknowledged;
  bool inDoubt = false;
  std::string doubtKey;
  RecordState doubtState;
  std::size_t operations = 0;  // acknowledged in this round
  std::string unexpected;      // a failure that is not the server going away
};

std::string urlOf(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Creates, modifies and deletes the round's records until the server goes
// away. Each key is written by this client only, so its state is known.
void runClient(int port, unsigned firstDraw, ClientRound& round) {
  cim::ClientOptions options;
  options.connectTimeoutMs = 2000;
  options.requestTimeoutMs = 10000;
  cim::CIMClient client(cim::String(urlOf(port)), kNameSpace, options);
  std::mt19937 random(firstDraw);
  for (;;) {
    const std::string& key = round.keys[random() % round.keys.size()];
    const RecordState now = round.acknowledged[key];
    RecordState next;
    try {
      if (!now.present) {
        next = RecordState{true, 1};
        client.createInstance(makeRecord(key, 1));
      } else if (random() % 4 == 0) {
        next = RecordState{false, 0};
        client.deleteInstance(recordPath(key));
      } else {
        next = RecordState{true, now.version + 1};
        cim::CIMInstance record = makeRecord(key, next.version);
        record.setPath(recordPath(key));
        client.modifyInstance(record);
      }
    } catch (const cim::TransportException&) {
      round.inDoubt = true;
      round.doubtKey = key;
      round.doubtState = next;
      return;
    } catch (const std::exception& e) {
      round.unexpected = key + ": " + e.what();
      return;
    }
    round.acknowledged[key] = next;
    ++round.operations;
  }
}

// Returns what PRAGMA integrity_check says of the file ("ok" when intact).
std::string integrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return why;
  }
  std::string verdict;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
    while (sqlite3_step(check) == SQLITE_ROW) {
      if (!verdict.empty()) verdict += "; ";
      verdict += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
  } else {
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
  return verdict;
}

struct Figures {
  int kills = 0;
  std::size_t acknowledged = 0;    // operations acknowledged
  std::size_t inDoubt = 0;         // operations cut off by a kill
  std::size_t inDoubtApplied = 0;  // of which the server had applied
  std::size_t keysChecked = 0;     // key states compared after restarts
  std::size_t lost = 0;            // acknowledged states not found
  std::size_t damaged = 0;         // records not whole
  std::size_t integrityFailures = 0;
};

// Reads every record back through the restarted server and compares it with
// what the clients were told; `stored` becomes what is stored.
void verify(int port, const std::vector<ClientRound>& rounds, States& stored, Figures& figures) {
  cim::CIMClient client(cim::String(urlOf(port)), kNameSpace);
  States found;
  cim::CIMInstanceEnumeration records = client.enumInstancesE(kRecordClass);
  while (records.hasMoreElements()) {
    std::string id, why;
    std::uint32_t version = 0;
    if (!readRecord(records.nextElement(), id, version, why)) {
      ++figures.damaged;
      ADD_FAILURE() << "a stored record is not whole: " << why;
      continue;
    }
    EXPECT_TRUE(stored.count(id)) << "a record nobody wrote: " << id;
    found[id] = RecordState{true, version};
  }
  for (const ClientRound& round : rounds) {
    for (const std::string& key : round.keys) {
      const RecordState acked = round.acknowledged.at(key);
      const RecordState seen = found.count(key) ? found[key] : RecordState();
      const bool doubtful = round.inDoubt && round.doubtKey == key;
      ++figures.keysChecked;
      if (doubtful && seen == round.doubtState && seen != acked) ++figures.inDoubtApplied;
      if (seen != acked && !(doubtful && seen == round.doubtState)) {
        ++figures.lost;
        ADD_FAILURE() << key << ": acknowledged " << acked.toString() << ", stored "
                      << seen.toString();
      }
      stored[key] = seen;
    }
  }
}

TEST(CrashDurabilityTest, KilledServerKeepsEveryAcknowledgedOperationAndNoHalfWrite) {
  const bool longRun = std::getenv("VELA_LONG") != nullptr;
  const int kills = longRun ? kLongKills : kShortKills;
  TemporaryDirectory scratch;
  const std::string database = scratch.file("records.db");
  const std::string log = scratch.file("server.log");
  const std::string mof = std::string(VELA_SOURCE_DIR) + "/tests/reliability/fixtures/records.mof";

  States stored;
  for (int c = 0; c < kClients; ++c) {
    for (int k = 0; k < kKeysPerClient; ++k) {
      stored["c" + std::to_string(c) + "-" + std::to_string(k)] = RecordState();
    }
  }
  Figures figures;
  std::mt19937 random(20240611);
  std::vector<ClientRound> rounds;
  for (int start = 0; start <= kills; ++start) {
    SCOPED_TRACE("server start " + std::to_string(start));
    ChildProcess server(VELA_CIMSERVER_PATH,
                        {"--repository", "sqlite:" + database, "--mof", mof, "--bind", "127.0.0.1",
                         "--port", "0", "--quiet"},
                        log);
    const int port = server.waitForListeningPort();
    ASSERT_GT(port, 0) << "vela-cimserver did not start: " << readFile(log);
    if (start > 0) verify(port, rounds, stored, figures);
    if (start == kills) break;

    rounds.assign(kClients, ClientRound());
    for (int c = 0; c < kClients; ++c) {
      for (int k = 0; k < kKeysPerClient; ++k) {
        const std::string key = "c" + std::to_string(c) + "-" + std::to_string(k);
        rounds[c].keys.push_back(key);
        rounds[c].acknowledged[key] = stored[key];
      }
    }
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back(runClient, port, static_cast<unsigned>(random()), std::ref(rounds[c]));
    }
    const int delay =
        kEarliestKillMs + static_cast<int>(random() % (kLatestKillMs - kEarliestKillMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    server.signal(SIGKILL);
    EXPECT_EQ(server.wait(), -SIGKILL);
    ++figures.kills;
    for (std::thread& client : clients) client.join();
    for (const ClientRound& round : rounds) {
      EXPECT_EQ(round.unexpected, "");
      figures.acknowledged += round.operations;
      if (round.inDoubt) ++figures.inDoubt;
    }
    const std::string integrity = integrityOf(database);
    if (integrity != "ok") ++figures.integrityFailures;
    EXPECT_EQ(integrity, "ok");
  }
  EXPECT_EQ(figures.lost, 0u);
  EXPECT_EQ(figures.damaged, 0u);
  EXPECT_GT(figures.acknowledged, 0u) << "no operation was acknowledged: nothing was tested";
  std::cout << "kills " << figures.kills << ", operations acknowledged " << figures.acknowledged
            << ", cut off by a kill " << figures.inDoubt << " (applied " << figures.inDoubtApplied
            << "), key states checked " << figures.keysChecked << ", lost " << figures.lost
            << ", records not whole " << figures.damaged << ", integrity failures "
            << figures.integrityFailures << "\n";
}

}  // namespace
}  // namespace reliability_test
