// The server's own CPU per request: a vela-cimserver process on memory:
// holding 1,000 condition instances, one bare libcurl client posting the
// same request bytes over one kept-alive connection. Each batch reads the
// server process's utime + stime (/proc/PID/stat) before and after, and the
// client thread's own CPU beside it, so that the figures are what the server
// spends on a request, not the wall time of a round trip on a shared host.

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>

#include "support/BenchConfig.h"
#include "support/PolicyCorpus.h"
#include "TemporaryDirectory.h"
#include "client/HttpHandle.h"
#include "xml/CIMXMLCodec.h"

namespace {

using namespace vela_bench;

constexpr const char kConditionClass[] = "Vantrel_PraxetPolicyCondition";
// 100 rules of 10 conditions: the enumerations return 1,000 instances.
constexpr int kRules = 100;
constexpr int kConditionsPerRule = 10;

// The CPU the process `pid` has used (user and system), in microseconds.
double processCpuUs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A vela-cimserver child process on memory:, filled on start, stopped with
// the benchmark program.
class ServerProcess {
 public:
  ServerProcess() {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string repository = memoryURL().toStdString();
      ::execl(VELA_CIMSERVER_PATH, VELA_CIMSERVER_PATH, "--repository", repository.c_str(),
              "--port", "0", "--quiet", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("the server did not start: " + line);
    m_url = "http://127.0.0.1:" + std::to_string(std::atoi(line.c_str() + colon + 1));
    cim::CIMClient client(cim::http::makeHttpHandle(cim::String(m_url), cim::ClientOptions()),
                          kNameSpace);
    addComputerSystem(client);
    addRules(client, kRules, kConditionsPerRule, 0);
    cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(kConditionClass);
    m_condition = names.nextElement();
  }
  ~ServerProcess() {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }

  pid_t pid() const { return m_pid; }
  const std::string& url() const { return m_url; }
  const cim::CIMObjectPath& condition() const { return m_condition; }

 private:
  pid_t m_pid = -1;
  std::string m_url;
  cim::CIMObjectPath m_condition{cim::CIMNULL};
};

ServerProcess& server() {
  static ServerProcess s;
  return s;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Posts `request` (a call of `method`) over one kept-alive connection for
// the benchmark's iterations. Counters: the server's and the client's CPU
// per request, and per returned item when `items` is not 0.
void postBatch(benchmark::State& state, const char* method,
               const cim::xml::OperationRequest& request, double items) {
  ServerProcess& s = server();
  const std::string body = cim::xml::encodeRequest(request);
  const std::string url = s.url() + "/cimom";
  const std::string methodHeader = std::string("CIMMethod: ") + method;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const char* line :
       {"Content-Type: application/xml; charset=\"utf-8\"", "CIMOperation: MethodCall",
        methodHeader.c_str(), "CIMObject: root%2Fcimv2", "Expect:"}) {
    headers = curl_slist_append(headers, line);
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  // The connection is opened outside the measured batch.
  curl_easy_perform(curl);
  const double serverBefore = processCpuUs(s.pid());
  const double clientBefore = threadCpuUs();
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the transfer failed");
  }
  const double n = static_cast<double>(state.iterations());
  const double serverUs = (processCpuUs(s.pid()) - serverBefore) / n;
  const double clientUs = (threadCpuUs() - clientBefore) / n;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) state.SkipWithError("the server did not answer 200");
  state.counters["server_cpu_us"] = serverUs;
  state.counters["client_cpu_us"] = clientUs;
  if (items > 0) state.counters["server_cpu_us_per_item"] = serverUs / items;
  state.SetItemsProcessed(state.iterations());
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

cim::xml::OperationRequest call(cim::xml::Operation op) {
  cim::xml::OperationRequest request;
  request.op = op;
  request.nameSpace = kNameSpace;
  return request;
}

void BM_ServerCpuGetInstance(benchmark::State& state) {
  cim::xml::OperationRequest request = call(cim::xml::Operation::GetInstance);
  request.path = server().condition();
  postBatch(state, "GetInstance", request, 0);
}

void BM_ServerCpuEnumerateInstances(benchmark::State& state) {
  cim::xml::OperationRequest request = call(cim::xml::Operation::EnumerateInstances);
  request.className = kConditionClass;
  postBatch(state, "EnumerateInstances", request, kRules * kConditionsPerRule);
}

void BM_ServerCpuEnumerateInstanceNames(benchmark::State& state) {
  cim::xml::OperationRequest request = call(cim::xml::Operation::EnumerateInstanceNames);
  request.className = kConditionClass;
  postBatch(state, "EnumerateInstanceNames", request, kRules * kConditionsPerRule);
}

// Long enough batches that the 10 ms ticks of /proc/PID/stat are noise.
BENCHMARK(BM_ServerCpuGetInstance)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerCpuEnumerateInstances)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerCpuEnumerateInstanceNames)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
