"""Crash test: the host stand-in on one store folder under a mixed workload,
killed with kill -9 at random moments, restarted on the same folder, and the
store checked after each restart. See README.md ("Crash test").

    python3 main.py --root <repository> [--seed N] [--kills N]

Prints the findings as they come, a summary, and last the line
    N kills, M acknowledged entries lost, K inconsistencies
and exits with 1 when M or K is not 0.
"""
import argparse
import collections
import os
import random
import re
import shutil
import sys
import time

import model as m
from checker import Checker
from host import Host, HostDied
from store_files import read_store, temporary_files
from workload import ENTRY_NAME, Workload

MAX_ENTRIES = 40  # a small history, so that captures push old entries out


def kill_delay(rng):
    """Seconds from the start of an operation to the kill: often within the
    export's own file work, sometimes later (pumps, captures, the next
    operations)."""
    roll = rng.random()
    if roll < 0.45:
        return rng.uniform(0.0, 0.004)
    if roll < 0.8:
        return rng.uniform(0.0, 0.04)
    return rng.uniform(0.0, 0.5)


class Run:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.folder = os.path.join(args.work, "store")
        self.local = os.path.join(args.work, "local")
        self.program = os.path.join(args.root, "build/x64/host/tindral_host.exe")
        self.tally = collections.Counter()
        self.refusals = collections.Counter()
        self.in_flight_at_kill = collections.Counter()
        self.tmp_after_kill = collections.Counter()
        self.lost = 0
        self.inconsistent = 0
        self.crashes = []

    def record(self, kind, detail):
        if kind == "refused":
            self.refusals[detail.split(" ", 1)[0]] += 1
        elif kind == "failed":
            print("operation failed: " + detail, flush=True)
            self.tally["operations that failed where they should have succeeded"] += 1
        elif kind == "unseen copy":
            print("copy %s not seen in the history listing" % detail, flush=True)
            self.tally[kind] += 1
        else:
            self.tally[kind if kind != "op" else "op " + detail] += 1

    def prepare(self):
        shutil.rmtree(self.args.work, ignore_errors=True)
        os.makedirs(self.folder)
        os.makedirs(self.local)
        shutil.copy(os.path.join(self.args.root, "build/x64/Tindral.wfx64"), self.folder)
        with open(os.path.join(self.folder, "Tindral.ini"), "wb") as f:
            f.write(b"[history]\r\nmax_entries=%d\r\n" % MAX_ENTRIES)

    def start_host(self):
        host = Host(self.program, self.folder)
        lines = host.call("init")
        if lines != ["result 0"] and lines != ["result 1"]:
            raise RuntimeError("init answered %r" % lines)
        return host

    def listed_history(self, host):
        return [int(ENTRY_NAME.search(n).group(1)) for n, a in
                (tuple(line.split("\t")[:2]) for line in host.call("list \\")[:-1]) if a == "81"]

    def run_until_killed(self, work):
        ops_before_kill = self.rng.randint(0, 10)
        try:
            for i in range(1000):
                if i == ops_before_kill:
                    work.kill_delay = kill_delay(self.rng)
                work.step()
            raise RuntimeError("the stand-in was not killed")
        except HostDied:
            pass
        finally:
            if work.kill_timer:
                work.kill_timer.cancel()
            work.kill_delay = work.kill_timer = None
        stuck = work.host.wait_gone()
        if stuck:
            self.tally["clipboard helpers ended after their stand-in was killed"] += stuck
        self.crashes += work.host.crashes

    def run(self):
        self.prepare()
        checker = Checker()
        work = Workload(self.rng, self.local, m.Model(cap=MAX_ENTRIES), self.record)
        work.host = self.start_host()
        started = time.monotonic()
        tmp_before = set()
        try:
            for kill in range(1, self.args.kills + 1):
                self.run_until_killed(work)
                flight = work.in_flight
                self.in_flight_at_kill[flight[0] if flight else "nothing"] += 1
                for line in checker.check_parse(read_store(self.folder)):
                    print("kill %d: INCONSISTENT %s" % (kill, line), flush=True)
                    self.inconsistent += 1
                left = temporary_files(self.folder)
                new = left - tmp_before
                if new:
                    self.tally["kills that left a new .tmp file"] += 1
                for path in new:
                    self.tmp_after_kill[re.sub(r"\d+", "N", path[0])] += 1
                work.host = self.start_host()
                verdict = checker.check(work.model, flight[1] if flight else None, read_store(self.folder),
                                        work.uncertain, self.listed_history(work.host), work.unacknowledged)
                work.model = verdict.model
                tmp_before = temporary_files(self.folder)
                work.in_flight = None
                work.uncertain = set()
                self.lost += len(verdict.lost)
                self.inconsistent += len(verdict.inconsistent)
                where = "kill %d (in flight: %s)" % (kill, flight[0] if flight else "nothing")
                for line in verdict.lost:
                    print("%s: LOST %s" % (where, line), flush=True)
                for line in verdict.inconsistent:
                    print("%s: INCONSISTENT %s" % (where, line), flush=True)
                for line in verdict.excused:
                    self.tally["half done by the operation in flight: " + re.sub(r"\d+", "N", line)] += 1
                if kill % 10 == 0:
                    print("%d kills, %.0f s" % (kill, time.monotonic() - started), flush=True)
            work.host.quit()
        finally:
            work.stop_xclips()
        self.summary(time.monotonic() - started)

    def summary(self, seconds):
        print("seed %d, %.0f s" % (self.args.seed, seconds))
        print("operations: " + ", ".join("%s %d" % (k[3:], v) for k, v in sorted(self.tally.items()) if k.startswith("op ")))
        print("in flight at the kill: " + ", ".join("%s %d" % kv for kv in sorted(self.in_flight_at_kill.items())))
        refused = ", ".join("%s %d" % kv for kv in sorted(self.refusals.items()))
        print("refused, as they should be: " + (refused or "none"))
        for kind, count in sorted(self.tally.items()):
            if not kind.startswith("op "):
                print("%s: %d" % (kind, count))
        print("new .tmp files right after the kills: " + (", ".join(
            "%s %d" % kv for kv in sorted(self.tmp_after_kill.items())) or "none"))
        for crash in self.crashes:
            print("stand-in crash: " + crash)
        self.inconsistent += len(self.crashes)
        print("%d kills, %d acknowledged entries lost, %d inconsistencies" % (self.args.kills, self.lost, self.inconsistent))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--seed", type=int, default=1216)
    parser.add_argument("--kills", type=int, default=120)
    parser.add_argument("--work", help="folder for the store and the local files (emptied first)")
    args = parser.parse_args()
    args.work = args.work or os.path.join(args.root, "build/crash-test")
    run = Run(args)
    run.run()
    return 1 if run.lost or run.inconsistent else 0


if __name__ == "__main__":
    sys.exit(main())
