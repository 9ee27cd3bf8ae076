#!/usr/bin/python3
"""Times the pandas operations closest to the table algebra on the same data as algebra_bench.

Usage: /usr/bin/python3 bench/peer/algebra.py [--bench build/bench/algebra_bench] [--sizes 10000,100000]

The data are those of bench/algebra_bench.cpp: N rows by 10 columns C0..C9 of texts and numbers,
drawn from the same 32-bit linear congruential sequence. With --bench the benchmark program is run
too and the ratio of its time to the pandas time is printed per operation and size. pandas is a
benchmark peer only; it is installed (Debian python3-pandas) when missing.
"""
import argparse
import json
import os
import subprocess
import sys
import time


def ensure_pandas():
    try:
        import pandas  # noqa: F401
    except ImportError:
        command = ["apt-get", "install", "-y", "python3-pandas"]
        if os.geteuid() != 0:
            command.insert(0, "sudo")
        print("installing python3-pandas:", " ".join(command), file=sys.stderr)
        subprocess.run(command, check=True)
    import pandas
    return pandas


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
    table = pd.DataFrame(c)
    changed = table.copy()
    every = [r for r in range(rows) if (r + 1) % 100 == 0]  # data row r + 1 of the table
    changed.loc[every, "C4"] = changed.loc[every, "C4"] + 1.0
    other = pd.DataFrame({**{f"C{k}": table[f"C{k}"] for k in range(5, 10)},
                          **{f"D{k}": table[f"C{k}"] for k in range(5)}})
    return table, changed, other


def operations(pd, table, changed, other):
    numbers = ["C0", "C2", "C4", "C6", "C8"]
    categories = ["cat3", "cat14", "cat25", "cat36", "cat47", "cat58", "cat69", "cat70", "cat81", "cat92"]

    def merge():
        result = table.copy()
        result[list(other.columns)] = other
        return result

    def add():
        result = table.copy()
        result[numbers] = table[numbers] + changed[numbers]
        return result

    return {
        "Merge": merge,
        "Append": lambda: pd.concat([table, table], ignore_index=True),
        "Select": lambda: table[["C1", "C3", "C5", "C7", "C9"]].rename(columns={"C5": "Group"}),
        "Filter": lambda: table[table["C1"].isin(categories)],
        "SortTwoKeys": lambda: table.sort_values(["C5", "C2"], kind="stable"),
        "Transpose": lambda: table.T,
        "Compare": lambda: table.compare(changed),
        "Add": add,
    }


def best_of(call, repeat):
    """Best time of making the result and releasing it, as the benchmark loop does."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = call()
        del result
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
    parser.add_argument("--bench", help="the algebra_bench program, to print ratios")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]

    pd = ensure_pandas()
    peer = {}
    for rows in sizes:
        table, changed, other = build(pd, rows)
        for name, call in operations(pd, table, changed, other).items():
            peer[(name, rows)] = best_of(call, args.repeat)
    ours = run_bench(args.bench, sizes) if args.bench else {}

    print(f"pandas {pd.__version__}; times in ms (pandas: best of {args.repeat}; vx: benchmark mean)")
    print(f"{'operation':<12} {'rows':>8} {'pandas':>10} {'vx':>10} {'vx/pandas':>10}")
    for (name, rows), time_ms in peer.items():
        mine = ours.get((name, rows))
        ratio = f"{mine / time_ms:10.2f}" if mine else f"{'':>10}"
        shown = f"{mine:10.2f}" if mine else f"{'':>10}"
        print(f"{name:<12} {rows:>8} {time_ms:10.2f} {shown} {ratio}")


if __name__ == "__main__":
    main()
