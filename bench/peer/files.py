#!/usr/bin/python3
"""Times pandas to_csv and read_csv on the same data as files_bench's save and load.

Usage: /usr/bin/python3 bench/peer/files.py [--bench build/bench/files_bench] [--sizes 10000,100000]

The data are those of bench/files_bench.cpp: N rows by 10 columns C0..C9 of texts and numbers, drawn
from the same 32-bit linear congruential sequence. The file goes to a temporary folder; pandas writes
and reads it with its defaults. With --bench the benchmark program is
run too and the ratio of its time to the pandas time is printed per operation and size. pandas is a
benchmark peer only (Debian python3-pandas).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


class Sequence:
    def __init__(self):
        self.seed = 12345

    def next(self):
        self.seed = (self.seed * 1103515245 + 12345) & 0xFFFFFFFF
        return self.seed >> 8


def build(pd, rows):
    s = Sequence()
    c = {f"C{k}": [None] * rows for k in range(10)}
    for r in range(rows):
        c["C0"][r] = float(r)
        c["C1"][r] = f"cat{s.next() % 100}"
        c["C2"][r] = float(s.next() % 1000)
        c["C3"][r] = f"name{s.next() % rows}"
        c["C4"][r] = (s.next() % 100000) / 100.0
        c["C5"][r] = f"grp{s.next() % 20}"
        c["C6"][r] = float(s.next() % 50)
        c["C7"][r] = f"t{s.next() % 1000}"
        c["C8"][r] = (s.next() % 1000000) / 7.0
        c["C9"][r] = f"x{r % 10}"
    return pd.DataFrame(c)


def best_of(call, repeat):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000.0


def run_bench(path, sizes):
    pattern = "/(" + "|".join(str(n) for n in sizes) + ")$"
    output = subprocess.run([path, "--benchmark_format=json", f"--benchmark_filter={pattern}"],
                            check=True, capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name, size = entry["name"].split("/")
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[entry["time_unit"]]
        times[(name[len("BM_"):], int(size))] = entry["real_time"] * scale
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--bench", help="the files_bench program, to print ratios")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]

    import pandas as pd
    peer = {}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "T.csv")
        for rows in sizes:
            frame = build(pd, rows)
            peer[("save", rows)] = best_of(lambda: frame.to_csv(path, index=False), args.repeat)
            peer[("load", rows)] = best_of(lambda: pd.read_csv(path), args.repeat)
    ours = run_bench(args.bench, sizes) if args.bench else {}

    print(f"pandas {pd.__version__}; times in ms (pandas: best of {args.repeat}; vx: benchmark mean)")
    print(f"{'operation':<10} {'rows':>8} {'pandas':>10} {'vx':>10} {'vx/pandas':>10}")
    for (name, rows), time_ms in peer.items():
        mine = ours.get((name, rows))
        ratio = f"{mine / time_ms:10.2f}" if mine else f"{'':>10}"
        shown = f"{mine:10.2f}" if mine else f"{'':>10}"
        print(f"{name:<10} {rows:>8} {time_ms:10.2f} {shown} {ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
