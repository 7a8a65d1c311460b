#!/usr/bin/env python3
"""Prints the engine's speed table from bench_table (bench/bridge), run with 1 and 8 workers.

Usage: scripts/bench-table.py [--rounds N] [--build DIR] [--floor PATH] [--baseline BENCH]

Each round runs the one-worker process and then the eight-worker process, so the two (and the
reference floor, which the bench runs as an external program) are interleaved; every figure is the
median over the rounds. With --baseline (another build's bench_table, for example a copy made
before a change, with its engine library beside it), each round runs that one too and the table
shows both columns. The floor is built from shared/floor beside the repository (or beside a folder
above it) when it is there and --floor is not given; without it the floor rows are left empty. The
floor's own 8-thread efficiency is printed as a reference: it is what the machine gives a program
with no synchronisation at all. Wall-clock figures on a shared machine are noisy: use several
rounds.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ONE_WORKER = ("Lattice/bodies:1/|Floor/bodies:1/|ShippedCars/cars:1/|PacedFrame/|CarsBlock/|CarsApart/")
EIGHT_WORKERS = ("Lattice/bodies:8/|Floor/bodies:8/|ShippedCars/|PacedFrame/|CarsBlock/cars:8/|CarsApart/cars:8/")


def find_floor_source():
    # Beside the checkout, or beside a folder above it (a worktree kept inside another folder).
    here = ROOT
    while True:
        source = os.path.join(os.path.dirname(here), "shared", "floor")
        if os.path.exists(os.path.join(source, "build.sh")):
            return source
        if os.path.dirname(here) == here:
            return None
        here = os.path.dirname(here)


def build_floor(build):
    source = find_floor_source()
    if not source:
        return None
    script = os.path.join(source, "build.sh")
    out = os.path.join(build, "floor")
    subprocess.run(["sh", script, out], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out, "limit_lattice")


def run(bench, workers, pattern, floor, t1_ms):
    env = dict(os.environ, NORVIK_WORKERS=str(workers))
    # A copied bench finds the engine library copied beside it before the one it was linked to.
    here = os.path.dirname(os.path.abspath(bench))
    if any(f.startswith("libnorvik_engine.so") for f in os.listdir(here)):
        env["LD_LIBRARY_PATH"] = here + os.pathsep + env.get("LD_LIBRARY_PATH", "")
    if floor:
        env["NORVIK_FLOOR"] = floor
    if t1_ms:
        env["NORVIK_BENCH_T1_MS"] = str(t1_ms)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_out=" + out.name,
                        "--benchmark_out_format=json"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    results = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b["run_name"].split("/real_time")[0].split("/iterations")[0].split("/manual_time")[0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        results[name] = dict(b, ms=b["real_time"] * scale)
    return results


def measure(bench, floor, samples):
    one = run(bench, 1, ONE_WORKER, floor, None)
    t1 = one.get("ShippedCars/cars:1", {}).get("ms")
    eight = run(bench, 8, EIGHT_WORKERS, floor, t1)
    for workers, res in ((1, one), (8, eight)):
        for name, b in res.items():
            samples[workers].setdefault(name, []).append(b)


def table(samples):
    def med(workers, name, key="ms"):
        values = [b[key] for b in samples[workers].get(name, []) if key in b]
        return statistics.median(values) if values else float("nan")

    def ratio(a, b):
        return a / b if b else float("nan")

    rows = []
    e1, f1 = med(1, "Lattice/bodies:1", "ns_per_edge_step"), med(1, "Floor/bodies:1", "ns_per_edge_step")
    rows.append(("soft-body lattice (300 nodes, 2,042 edges), ns per edge-step vs the floor, one worker",
                 "%.2f vs %.2f (%.2fx)" % (e1, f1, ratio(e1, f1)), "<= 1.5x"))
    e8, f8 = med(8, "Lattice/bodies:8", "ns_per_edge_step"), med(8, "Floor/bodies:8", "ns_per_edge_step")
    rows.append(("same, 8 bodies on 8 workers, vs the floor on 8 threads",
                 "%.2f vs %.2f (%.2fx)" % (e8, f8, ratio(e8, f8)), "<= 1.7x"))
    # What this machine gives a program with no synchronisation at all: the floor's own scaling.
    rows.append(("reference: the floor's own efficiency, 8 bodies on 8 threads vs 1 on 1",
                 "%.2f" % ratio(f1, 8 * f8), "-"))
    car1 = med(1, "ShippedCars/cars:1")
    rows.append(("shipped car (%d nodes), ms per 33-step frame, one worker" %
                 med(1, "ShippedCars/cars:1", "nodes"), "%.3f" % car1, "<= 0.18"))
    car8w = med(8, "ShippedCars/cars:1")
    rows.append(("one car on 8 workers vs on 1 worker (wall)", "%.3f vs %.3f ms" % (car8w, car1),
                 "never slower than 1 worker"))
    eff = ["%.2f" % (car1 * n / (8 * med(8, "ShippedCars/cars:%d" % n))) for n in (8, 64, 256)]
    rows.append(("parallel efficiency T1*N/(8*TN), N = 8 / 64 / 256 shipped cars", " / ".join(eff),
                 ">= 0.80 / >= 0.90 / -"))
    paced = []
    for n in (1, 8):
        a, b = med(8, "PacedFrame/cars:%d" % n, "cpu_ms_per_frame"), med(1, "PacedFrame/cars:%d" % n,
                                                                       "cpu_ms_per_frame")
        paced.append("%.2fx (%.2f vs %.2f ms)" % (ratio(a, b), a, b))
    rows.append(("CPU per paced 16.5 ms frame, 8 workers vs 1 worker (1 car / 8 cars)", " / ".join(paced),
                 "<= 1.3x"))
    contact = []
    for n in (2, 4, 8):
        contact.append("%d: %+.2f" % (n, med(1, "CarsBlock/cars:%d" % n) - med(1, "CarsApart/cars:%d" % n)))
    rows.append(("body contact, N cars in a block (8: 2x4), extra ms per frame on one worker",
                 ", ".join(contact), "8: <= +0.6"))
    allocs = med(1, "ShippedCars/cars:1", "allocs_per_frame")
    rows.append(("heap allocations per frame, every thread (the job's launch is 1; steps add the rest)",
                 "%.0f" % allocs, "1 (0 inside a step)"))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--floor")
    parser.add_argument("--baseline", help="another bench_table, run interleaved with this one")
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bridge", "bench_table")
    if not os.path.exists(bench):
        sys.exit("no %s: build the release preset first" % bench)
    floor = args.floor or build_floor(args.build)

    samples = {1: {}, 8: {}}
    before = {1: {}, 8: {}}
    for r in range(args.rounds):
        if args.baseline:
            measure(args.baseline, floor, before)
        measure(bench, floor, samples)
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    rows = table(samples)
    if args.baseline:
        old = table(before)
        print("| figure | before | after | aim |")
        print("|---|---|---|---|")
        for (name, was, now, aim) in [(a[0], b[1], a[1], a[2]) for a, b in zip(rows, old)]:
            print("| %s | %s | %s | %s |" % (name, was, now, aim))
    else:
        print("| figure | now | aim |")
        print("|---|---|---|")
        for row in rows:
            print("| %s | %s | %s |" % row)
    print()
    print("medians of %d interleaved rounds; 8-worker lattice / car counts from the 8-worker run" % args.rounds)


if __name__ == "__main__":
    main()
