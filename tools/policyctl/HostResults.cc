/*
 * Renders the outcome of one command across many hosts, either as text for people or as a single
 * JSON document. Both forms walk hosts and results in parallel by index, so the two vectors must
 * match in length and order. They share countOf() for the totals and outcomeName() for the word
 * that goes with an exit status. The text form decides by line count whether a host's output gets
 * a block of its own or fits in its table row. Nothing here keeps state between calls.
 */
#include "HostResults.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "Table.h"

namespace policyctl {
namespace {

// Members in the order written, so that "host" comes first.
using Json = nlohmann::ordered_json;

// Counts a last line that lacks its newline too: "a\nb" gives 2, "a\n" gives 1 and empty text
// gives 0.
std::size_t lineCount(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Without a newline find() returns npos, and substr() then takes the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string hostColumn(const InventoryHost& host, const std::string& defaultNamespace) {
  if (host.options.nameSpace == defaultNamespace) return host.name;
  return host.name + " namespace=" + host.options.nameSpace;
}

std::string resultColumn(const HostResult& r) {
  if (!r.ran) return "not run";
  if (r.succeeded()) return "ok";
  return std::string("failed (") + std::to_string(toInt(r.status)) + " " + outcomeName(r.status) +
         ")";
}

// The limit of one line must stay the same as in printTable(), or "shown above" would point at a
// block that was never printed. A failed host shows its error here even when its output has a
// block.
std::string detailColumn(const HostResult& r) {
  if (!r.ran) return "interrupted before it started";
  if (!r.succeeded()) return r.error;
  const std::size_t lines = lineCount(r.output);
  if (lines <= 1) return firstLine(r.output);
  return std::to_string(lines) + " lines, shown above";
}

std::string secondsColumn(const HostResult& r) {
  if (!r.ran) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", r.seconds);
  return text;
}

// Each result falls in exactly one of the three, so they add up to the number of hosts.
struct Counts {
  std::size_t succeeded = 0, failed = 0, notRun = 0;
};

Counts countOf(const std::vector<HostResult>& results) {
  Counts c;
  for (const HostResult& r : results) {
    // Tested first because succeeded() is also false for a host that never ran, which would
    // otherwise count as failed.
    if (!r.ran) {
      ++c.notRun;
    } else if (r.succeeded()) {
      ++c.succeeded;
    } else {
      ++c.failed;
    }
  }
  return c;
}

void printTable(std::ostream& out, const std::vector<InventoryHost>& hosts,
                const std::vector<HostResult>& results, const std::string& defaultNamespace) {
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::string& text = results[i].output;
    // Also skips empty output, which keeps the call to back() below valid.
    if (lineCount(text) <= 1) continue;
    out << "== " << hostColumn(hosts[i], defaultNamespace) << " ==\n" << text;
    if (text.back() != '\n') out << '\n';
    out << '\n';
  }
  // DETAIL last: the longest cells, and the last column is not padded.
  Table table({"HOST", "RESULT", "TIME", "DETAIL"});
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const HostResult& r = results[i];
    table.addRow({hostColumn(hosts[i], defaultNamespace), resultColumn(r), secondsColumn(r),
                  detailColumn(r)});
  }
  table.print(out);
  const Counts c = countOf(results);
  out << c.succeeded << " of " << hosts.size() << " hosts succeeded";
  if (c.failed > 0) out << ", " << c.failed << " failed";
  if (c.notRun > 0) out << ", " << c.notRun << " not run";
  out << ".\n";
}

Json hostObject(const InventoryHost& host, const HostResult& r) {
  Json o = {{"host", host.name},
            {"line", host.line},
            {"namespace", host.options.nameSpace},
            {"ran", r.ran},
            {"ok", r.succeeded()}};
  // A default-constructed Json is null; both branches are Json so that the conditional has one
  // type.
  o["exitStatus"] = r.ran ? Json(toInt(r.status)) : Json();
  o["outcome"] = r.ran ? outcomeName(r.status) : "not run";
  if (!r.ran) {
    o["error"] = "interrupted before it started";
  } else {
    o["error"] = r.succeeded() ? Json() : Json(r.error);
  }
  o["elapsedSeconds"] = r.seconds;
  // Set to null first, so the key is present whatever the output turns out to be.
  o["output"] = Json();
  if (!r.output.empty()) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value instead of
    // throwing, so one host's plain text cannot stop the whole report.
    Json parsed = Json::parse(r.output, nullptr, false);
    if (parsed.is_discarded()) {
      o["outputText"] = r.output;
    } else {
      o["output"] = std::move(parsed);
    }
  }
  return o;
}

void printJson(std::ostream& out, const std::vector<InventoryHost>& hosts,
               const std::vector<HostResult>& results) {
  Json list = Json::array();
  for (std::size_t i = 0; i < hosts.size(); ++i) list.push_back(hostObject(hosts[i], results[i]));
  const Counts c = countOf(results);
  const Json document = {{"hosts", std::move(list)},
                         {"succeeded", c.succeeded},
                         {"failed", c.failed},
                         {"notRun", c.notRun}};
  // Bytes that are not UTF-8 (a server's text) become U+FFFD rather than
  // making the document unwritable.
  out << document.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

// kDifferent has the same number as kInternal, so it cannot have a case of its own and reads
// "internal". kProblemsFound and kSomeHostsFailed take the default, "failed".
const char* outcomeName(ExitStatus status) {
  switch (status) {
    case ExitStatus::kOk:
      return "ok";
    case ExitStatus::kInternal:
      return "internal";
    case ExitStatus::kUsage:
      return "usage";
    case ExitStatus::kNotFound:
      return "not found";
    case ExitStatus::kAlreadyExists:
      return "already exists";
    case ExitStatus::kServer:
      return "server";
    case ExitStatus::kConnection:
      return "connection";
    case ExitStatus::kAuthentication:
      return "authentication";
    case ExitStatus::kTls:
      return "TLS";
    case ExitStatus::kRepository:
      return "repository";
    case ExitStatus::kCommitIncomplete:
      return "commit incomplete";
    case ExitStatus::kInterrupted:
      return "interrupted";
    case ExitStatus::kTerminated:
      return "terminated";
    default:
      return "failed";
  }
}

void printHostResults(std::ostream& out, OutputFormat format,
                      const std::vector<InventoryHost>& hosts,
                      const std::vector<HostResult>& results, const std::string& defaultNamespace) {
  if (format == OutputFormat::kJson) {
    // Needs no default namespace, since each host's object states its own.
    printJson(out, hosts, results);
  } else {
    printTable(out, hosts, results, defaultNamespace);
  }
}

}  // namespace policyctl
