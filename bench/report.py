#!/usr/bin/env python3
"""Prints the table of one benchmark run from the JSON files the programs
wrote (Google Benchmark's --benchmark_out format). Every ratio is measured
against its baseline in the same run.

Usage: report.py [--strict] FILE.json...
  --strict  exit with status 1 when a benchmark reported an error (a wrong
            result, a failed request); timings are never checked."""

import json
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(paths):
    """(run name -> the run to report: the median of the repetitions when
    there are several, else the one run; the machine's CPU count)."""
    runs, medians, cpus = {}, {}, None
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        cpus = data.get("context", {}).get("num_cpus", cpus)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                runs[b["run_name"]] = dict(b, error=b.get("error_message", "error"))
            elif b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[b["run_name"]] = b
            else:
                runs.setdefault(b["run_name"], b)
    runs.update(medians)
    return runs, cpus


class Table:
    def __init__(self, runs, cpus):
        self.runs = runs
        self.cpus = cpus
        self.rows = []

    def find(self, prefix):
        """The name of the run `prefix` names, with the suffixes Google
        Benchmark adds ("/iterations:1/manual_time"), or None."""
        for name in self.runs:
            if name == prefix or name.startswith(prefix + "/"):
                return name
        return None

    def seconds(self, name):
        b = self.runs.get(name)
        if not b or "error" in b:
            return None
        return b["real_time"] * UNIT[b["time_unit"]]

    def cpu_seconds(self, name):
        """The CPU time of the thread that ran the benchmark's loop."""
        b = self.runs.get(name)
        if not b or "error" in b:
            return None
        return b["cpu_time"] * UNIT[b["time_unit"]]

    def counter(self, name, key):
        b = self.runs.get(name)
        return None if not b or "error" in b else b.get(key)

    def figures(self, area, names, measure):
        """What `measure` gives for each run of `names`, or None, after a row
        for each of them that did not run or failed."""
        figures = [measure(n) for n in names]
        if None in figures:
            for n, f in zip(names, figures):
                if f is None:
                    self.missing(area, n)
            return None
        return figures

    def row(self, area, what, figure, baseline="", ratio="", target="", met=""):
        self.rows.append((area, what, figure, baseline, ratio, target, met))

    def missing(self, area, name):
        b = self.runs.get(name)
        self.row(area, name, b["error"] if b else "not run")

    def print(self):
        head = ("area", "benchmark", "figure", "baseline (same run)", "ratio", "target", "met")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(len(head))]
        line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
        print(line(head))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for r in self.rows:
            print(line(r))


def rate(per_second, unit="/s"):
    if per_second >= 1e6:
        return f"{per_second / 1e6:.2f} M{unit}"
    if per_second >= 1e3:
        return f"{per_second / 1e3:.1f} k{unit}"
    return f"{per_second:.0f} {unit}"


def duration(s):
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.2f} ms"
    return f"{s * 1e6:.1f} us"


def yes(ok):
    return "yes" if ok else "NO"


def client_overhead(t):
    area = "1 client overhead"
    figures = t.figures(area, ("BM_ClientGetInstance", "BM_BareCurlGetInstance"), t.seconds)
    if figures is None:
        return None
    c, b = figures
    ratio = c / b
    t.row(area, "CIMClient::getInstance, HTTP keep-alive", rate(1 / c, " req/s"),
          "bare libcurl " + rate(1 / b, " req/s"), f"{ratio:.2f}x", "<= 1.1x", yes(ratio <= 1.1))
    return b


def client_cpu(t):
    """The client thread's CPU: per getInstance against the bare loop's, per
    enumeration of 1,000 rules against decodeResponse alone of the same
    reply."""
    area = "1 client CPU"
    rows = (
        ("BM_ClientGetInstance", "BM_BareCurlGetInstance",
         "client CPU per getInstance", "bare libcurl", 1.3, None),
        ("BM_ClientEnumerateInstances", "BM_DecodeEnumerateInstancesReply",
         "client CPU per EnumerateInstances of 1000 rules", "decodeResponse alone", 1.3, None),
        ("BM_ClientEnumerateInstanceNames", "BM_DecodeEnumerateInstanceNamesReply",
         "client CPU per EnumerateInstanceNames of 1000 rules", "decodeResponse alone", None,
         2.17e-3),
    )
    for client, base, what, base_what, most_ratio, most_seconds in rows:
        figures = t.figures(area, (client, base), t.cpu_seconds)
        if figures is None:
            continue
        c, b = figures
        ratio = c / b
        if most_ratio is not None:
            target, met = f"<= {most_ratio}x", ratio <= most_ratio
        else:
            target, met = f"< {duration(most_seconds)}", c < most_seconds
        t.row(area, what, duration(c), f"{base_what} {duration(b)}", f"{ratio:.2f}x", target,
              yes(met))


def decode_pair(t, dec, parse, what):
    """The row of a decode benchmark `dec` against the pugixml parse `parse`
    of the same bytes; `what` names it, given the instance count and the KB
    per instance."""
    area = "2 decode"
    d, p = t.seconds(dec), t.seconds(parse)
    if d is None or p is None:
        for n in (dec, parse):
            if t.seconds(n) is None:
                t.missing(area, n)
        return
    n = t.counter(dec, "instances")
    size = t.counter(dec, "bytes_per_instance")
    per_s = n / d
    ratio = d / p
    t.row(area, what(n, size / 1024), rate(per_s, " inst/s"),
          "pugixml parse " + rate(n / p, " inst/s"), f"{ratio:.2f}x", ">= 300k inst/s, <= 2x", yes(per_s >= 300e3 and ratio <= 2))


def decode(t):
    decode_pair(t, "BM_DecodeEnumerateInstances", "BM_ParseEnumerateInstancesPugixml",
                lambda n, kb: f"decodeResponse, {n:.0f} instances of {kb:.1f} KB with path")


def decode_captured(t):
    """decode_bench's case on a real server's bytes: a captured OpenPegasus
    reply grown to 1,000 instances; not run when ../shared is absent."""
    dec, parse = "BM_DecodeCapturedServerReply", "BM_ParseCapturedServerReplyPugixml"
    if dec not in t.runs and parse not in t.runs:
        t.row("2 decode", "decodeResponse, captured OpenPegasus reply",
              "not run (../shared absent)")
        return
    decode_pair(t, dec, parse, lambda n, kb:
                f"decodeResponse, OpenPegasus reply of {n:.0f} instances of {kb:.1f} KB")


def encode(t):
    area = "3 encode"
    for name, what in (("BM_EncodeCreateRule", "encodeRequest CreateInstance (rule)"),
                       ("BM_EncodeModifyAssociation", "encodeRequest ModifyInstance (association)")):
        s = t.seconds(name)
        if s is None:
            t.missing(area, name)
        else:
            t.row(area, what, rate(1 / s, " req/s"))


def floor_of(t, name, fallback):
    """The floor measured by the program itself (`name`), else `fallback`."""
    own = t.seconds(name)
    return own if own is not None else fallback


def per_request(t, area, name, what, floor, most_requests=None):
    s = t.seconds(name)
    if s is None:
        t.missing(area, name)
        return None
    requests = t.counter(name, "requests")
    each = s / requests
    if floor:
        ratio = each / floor
        target, met = "<= 1.3x", ratio <= 1.3
        if most_requests is not None:
            target = f"<= {most_requests} requests, " + target
            met = met and requests <= most_requests
        t.row(area, what, f"{requests:.0f} requests, {duration(s)}",
              f"{duration(each)}/request, floor {duration(floor)}", f"{ratio:.2f}x", target,
              yes(met))
    else:
        t.row(area, what, f"{requests:.0f} requests, {duration(s)}",
              f"{duration(each)}/request, no floor measured")
    return each


def rule_load(t, floor):
    area = "4 rule load"
    floor = floor_of(t, "BM_LoadFloor", floor)
    for transport in ("http", "sqlite"):
        each = []
        for size in (10, 100, 1000):
            name = f"BM_LoadRule/{transport}/{size}"
            if name not in t.runs:
                continue
            e = per_request(t, area, name, f"{transport}: 1 rule of 5+5 among {size} rules", floor)
            if e:
                each.append(e)
        if len(each) > 1:
            growth = max(each) / min(each)
            t.row(area, f"{transport}: time per request, largest / smallest namespace",
                  f"{growth:.2f}x", "", "", "cost grows only with requests", yes(growth <= 1.3))
    for transport in ("http", "sqlite"):
        for size in (10, 100, 1000):
            name = f"BM_LoadRuleTargeted/{transport}/{size}"
            if name in t.runs:
                per_request(t, area, name,
                            f"{transport}: targeted load, 1 rule of 5+5 among {size} rules",
                            floor, most_requests=6)


def listing(t):
    area = "4 listing"
    for transport in ("http", "sqlite"):
        for size in (10, 100, 1000):
            name = f"BM_LoadAllRules/{transport}/{size}"
            if name not in t.runs:
                continue
            s = t.seconds(name)
            if s is None:
                t.missing(area, name)
                continue
            requests = t.counter(name, "requests")
            t.row(area, f"{transport}: bulk load of {size} rules of 5+5",
                  f"{requests:.0f} requests, {duration(s)}", "", "",
                  "<= 8 requests, < 1 s", yes(requests <= 8 and s < 1))


def commit_condition(t, floor):
    area = "5 commit"
    floor = floor_of(t, "BM_LoadFloor", floor)
    for transport in ("http", "sqlite"):
        counts = []
        for size in (10, 100, 1000):
            name = f"BM_CommitCondition/{transport}/{size}"
            if name in t.runs:
                per_request(t, area, name,
                            f"{transport}: one condition's change, rule among {size}", floor)
                if t.counter(name, "requests") is not None:
                    counts.append(t.counter(name, "requests"))
        if len(counts) > 1:
            t.row(area, f"{transport}: commit requests, largest / smallest namespace",
                  f"{max(counts):.0f} / {min(counts):.0f}", "", "", "the same",
                  yes(max(counts) == min(counts)))


def commit(t, floor):
    area = "5 commit"
    floor = floor_of(t, "BM_CommitFloor", floor)
    for transport in ("http", "sqlite"):
        for kind, what in (("NewRule", "new rule of 10+10"), ("Rename", "rename with the mark")):
            name = f"BM_Commit{kind}/{transport}"
            if name in t.runs:
                per_request(t, area, name, f"{transport}: {what}", floor)


def store(t):
    area = "6 sqlite store"
    sizes = (1000, 10000, 100000)
    for op in ("CreateInstance", "GetInstance"):
        times = {}
        for size in sizes:
            name = f"BM_Sqlite{op}/{size}"
            s = t.seconds(name)
            if s is None:
                if name in t.runs:
                    t.missing(area, name)
                continue
            times[size] = s
            t.row(area, f"{op} at {size} instances", duration(s), rate(1 / s, " op/s"))
        if op == "GetInstance" and 1000 in times and 100000 in times:
            ratio = times[100000] / times[1000]
            t.row(area, "getInstance at 100,000 / at 1,000", f"{ratio:.2f}x", "", "", "<= 1.5x",
                  yes(ratio <= 1.5))
    per = {}
    for size in sizes:
        name = f"BM_SqliteEnumInstanceNames/{size}"
        s = t.seconds(name)
        if s is None:
            if name in t.runs:
                t.missing(area, name)
            continue
        per[size] = s / size
        t.row(area, f"enumInstanceNamesE at {size} instances", duration(s),
              f"{duration(s / size)}/name")
    if len(per) > 1:
        # Linear: the time per name stays the same from one size to the next.
        steps = list(zip(sorted(per), sorted(per)[1:]))
        growth = [per[b] / per[a] for a, b in steps]
        text = ", ".join(f"{g:.2f}x {a}->{b}" for g, (a, b) in zip(growth, steps))
        linear_from = next((a for i, (a, _) in enumerate(steps)
                            if all(g <= 1.5 for g in growth[i:])), None)
        met = "yes" if linear_from == steps[0][0] else (
            f"NO (linear from {linear_from} on)" if linear_from else "NO")
        t.row(area, "enumeration time per name, from one size to the next", text, "", "",
              "linear", met)


def store_targets(t):
    """The embedded store's own targets: a lookup within 5 us at every size,
    and a new rule of 10+10 committed within 2 ms (one transaction)."""
    times = [t.seconds(f"BM_SqliteGetInstance/{n}") for n in (1000, 10000, 100000)]
    times = [s for s in times if s is not None]
    if times:
        slowest = max(times)
        t.row("6 sqlite store", "getInstance, slowest of the sizes", duration(slowest), "", "",
              "<= 5 us", yes(slowest <= 5e-6))
    s = t.seconds("BM_CommitNewRule/sqlite")
    if s is not None:
        t.row("6 sqlite store", "commit of a new rule of 10+10 (one transaction)", duration(s),
              "", "", "<= 2 ms", yes(s <= 2e-3))


def server_load(t):
    """Throughput must grow with the clients up to the core count (beyond it
    clients and server share the cores), with no failed operation."""
    area = "7 server under load"
    previous = None
    counts = sorted({int(n.split("clients:")[1].split("/")[0])
                     for n in t.runs if n.startswith("BM_ServerUnderLoad/clients:")})
    for clients in counts:
        name = t.find(f"BM_ServerUnderLoad/clients:{clients}")
        if "error" in t.runs[name]:
            t.missing(area, name)
            continue
        throughput = t.counter(name, "ops_per_second")
        errors = t.counter(name, "errors")
        growth = throughput / previous if previous else None
        must_grow = previous is not None and (t.cpus is None or clients <= t.cpus)
        met = errors == 0 and (not must_grow or growth > 1.0)
        t.row(area, f"{clients} keep-alive clients (get, enumerate, modify)",
              rate(throughput, " op/s"),
              f"median {t.counter(name, 'p50_us'):.0f} us, p99 {t.counter(name, 'p99_us'):.0f} us",
              f"{growth:.2f}x of previous" if growth else "",
              "0 errors; grows up to the cores" if must_grow else "0 errors",
              yes(met) + f" ({errors:.0f} errors)")
        previous = throughput


def server_cpu(t):
    """The server process's own CPU (utime + stime from /proc/PID/stat) per
    request of one bare libcurl client over keep-alive, beside that client's
    CPU: what the server spends, apart from the round trip's wall time."""
    area = "7 server CPU"
    for prefix, what, target, items in (
            ("BM_ServerCpuGetInstance", "server CPU per getInstance", 20.0, None),
            ("BM_ServerCpuEnumerateInstances", "server CPU per enumerated instance (1000)", 3.0,
             "instance"),
            ("BM_ServerCpuEnumerateInstanceNames", "server CPU per enumerated name (1000)", None,
             "name")):
        name = t.find(prefix)
        if name is None:
            continue
        if "error" in t.runs[name]:
            t.missing(area, name)
            continue
        server = t.counter(name, "server_cpu_us")
        client = t.counter(name, "client_cpu_us")
        figure = server if items is None else t.counter(name, "server_cpu_us_per_item")
        unit = "us" if items is None else f"us/{items}"
        t.row(area, what, f"{figure:.2f} {unit}",
              f"bare client {client:.1f} us/request, server {server:.1f} us/request",
              "", f"<= {target:.0f} {unit}" if target else "",
              yes(figure <= target) if target else "")


def fleet(t):
    """policyctl --hosts at its default parallelism against one host at a
    time, in one process (--parallel 1) and in a shell loop."""
    area = "8 fleet edit"
    default = t.find("BM_FleetEdit/parallel:0")
    if default is None:
        return
    base = t.seconds(default)
    if base is None:
        t.missing(area, default)
        return
    hosts = t.counter(default, "hosts")
    t.row(area, f"policyctl --hosts (16 at once), {hosts:.0f} hosts, apply of 10 rules, 10 ms a request",
          duration(base), f"{hosts / base:.1f} hosts/s, max RSS {t.counter(default, 'maxRssMB'):.0f} MB, "
          f"{t.counter(default, 'cpuMsPerHostCommand'):.1f} ms CPU a host and command")
    for prefix, what in (("BM_FleetEdit/parallel:64", "policyctl --hosts --parallel 64"),
                         ("BM_FleetEdit/parallel:1", "policyctl --hosts --parallel 1"),
                         ("BM_FleetEditShellLoop", "shell loop of policyctl --url")):
        name = t.find(prefix)
        s = t.seconds(name) if name else None
        if s is None:
            if name:
                t.missing(area, name)
            continue
        t.row(area, what, duration(s), f"--hosts {duration(base)}", f"{s / base:.1f}x")


def main(args):
    strict = "--strict" in args
    paths = [a for a in args if a != "--strict"]
    t = Table(*load(paths))
    floor = client_overhead(t)
    client_cpu(t)
    decode(t)
    decode_captured(t)
    encode(t)
    rule_load(t, floor)
    listing(t)
    commit(t, floor)
    commit_condition(t, floor)
    store(t)
    store_targets(t)
    server_load(t)
    server_cpu(t)
    fleet(t)
    t.print()
    failed = sorted(name for name, b in t.runs.items() if "error" in b)
    for name in failed:
        print(f"error: {name}: {t.runs[name]['error']}", file=sys.stderr)
    if strict and failed:
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1:])
