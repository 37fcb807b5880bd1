/*
 * Counts the CIM operations made through a handle and signals the process at chosen counts. Each
 * overridden operation hands counted a lambda around the inner call; counted asks KillPoints
 * before running it and reports to KillPoints afterwards. The plan and the count sit in one
 * process-wide object filled on first use, and an exit hook reads it last.
 */
#include "KillPointHandle.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vela_test {
namespace {

int signalNamed(const std::string& name) {
  if (name.empty() || name == "KILL") return SIGKILL;
  if (name == "INT") return SIGINT;
  if (name == "TERM") return SIGTERM;
  throw std::invalid_argument("VELA_KILL_SIGNAL: KILL, INT or TERM, not " + name);
}

// A null text gives an empty plan, so nothing is signalled. "2,5" gives {2, 5}; an item without a
// number, such as the middle one of "2,,5", makes std::stol throw.
std::vector<long> requestNumbers(const char* text) {
  std::vector<long> numbers;
  if (!text) return numbers;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) numbers.push_back(std::stol(item));
  return numbers;
}

// An unset variable reads as empty, which signalNamed takes as KILL and the exit hook as no file
// to write.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

KillPoints& KillPoints::fromEnvironment() {
  // The language runs this initialiser once even if several threads arrive together. If parsing
  // throws, the hook is not yet registered and the next call tries again.
  static KillPoints* points = [] {
    KillPoints* p = new KillPoints();  // never destroyed: the exit hook reads it
    p->m_after = requestNumbers(std::getenv("VELA_KILL_AFTER_REQUEST"));
    p->m_signal = signalNamed(environment("VELA_KILL_SIGNAL"));
    p->m_countFile = environment("VELA_COUNT_REQUESTS");
    // A process killed by the signal never runs this hook, so the count is written only on a
    // normal exit.
    std::atexit([] {
      KillPoints& self = fromEnvironment();
      if (!self.m_countFile.empty()) std::ofstream(self.m_countFile) << self.requests() << '\n';
    });
    return p;
  }();
  return *points;
}

void KillPoints::beforeRequest() {
  // The count moves when a request ends, so this lets through every request that starts before the
  // first one has ended.
  if (m_requests.load() != 0) return;
  for (long k : m_after) {
    if (k == 0) raise(m_signal);
  }
}

void KillPoints::afterRequest() {
  // The atomic increment gives each request its own number, in the order they end. With the plan
  // {2, 5}, the second and fifth to end raise the signal.
  const long made = ++m_requests;
  for (long k : m_after) {
    if (k == made) raise(m_signal);
  }
}

template <class F>
auto KillPointHandle::counted(F request) -> decltype(request()) {
  m_points.beforeRequest();
  // Counting in a destructor covers both return and throw, and runs after the return value has
  // been built.
  struct AfterRequest {
    KillPoints& points;
    ~AfterRequest() { points.afterRequest(); }
  } after{m_points};
  return request();
}

cim::CIMObjectPath KillPointHandle::createInstance(const cim::String& ns,
                                                   const cim::CIMInstance& instance) {
  return counted([&] { return m_inner->createInstance(ns, instance); });
}

cim::CIMInstance KillPointHandle::getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                                              cim::ELocalOnlyFlag localOnly,
                                              cim::EIncludeQualifiersFlag includeQualifiers,
                                              cim::EIncludeClassOriginFlag includeClassOrigin,
                                              const cim::StringArray* propertyList) {
  return counted([&] {
    return m_inner->getInstance(ns, path, localOnly, includeQualifiers, includeClassOrigin,
                                propertyList);
  });
}

void KillPointHandle::modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                                     cim::EIncludeQualifiersFlag includeQualifiers,
                                     const cim::StringArray* propertyList) {
  counted([&] { m_inner->modifyInstance(ns, instance, includeQualifiers, propertyList); });
}

void KillPointHandle::deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) {
  counted([&] { m_inner->deleteInstance(ns, path); });
}

void KillPointHandle::enumInstanceNames(const cim::String& ns, const cim::CIMName& className,
                                        cim::CIMObjectPathResultHandlerIFC& result) {
  counted([&] { m_inner->enumInstanceNames(ns, className, result); });
}

void KillPointHandle::enumInstances(const cim::String& ns, const cim::CIMName& className,
                                    cim::CIMInstanceResultHandlerIFC& result, cim::EDeepFlag deep,
                                    cim::ELocalOnlyFlag localOnly,
                                    cim::EIncludeQualifiersFlag includeQualifiers,
                                    cim::EIncludeClassOriginFlag includeClassOrigin,
                                    const cim::StringArray* propertyList) {
  counted([&] {
    m_inner->enumInstances(ns, className, result, deep, localOnly, includeQualifiers,
                           includeClassOrigin, propertyList);
  });
}

}  // namespace vela_test
