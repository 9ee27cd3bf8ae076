#!/usr/bin/python3
"""Times pandas to_csv and read_csv on the same data as files_bench's save and load.

Usage: /usr/bin/python3 bench/peer/files.py [--bench build/bench/files_bench] [--sizes 10000,100000]

The data are those of bench/BenchData.h: N rows by 10 columns C0..C9 of texts and numbers, drawn
from the same 32-bit linear congruential sequence. The file goes to a temporary folder; pandas writes
and reads it with its defaults. With --bench the benchmark program is
run too and the ratio of its time to the pandas time is printed per operation and size. pandas is a
benchmark peer only; it is installed (Debian python3-pandas) when missing.
"""
import argparse
import os
import sys
import tempfile

from common import best_of, ensure_pandas, frame, print_comparison, run_bench


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--bench", help="the files_bench program, to print ratios")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]

    pd = ensure_pandas()
    peer = {}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "T.csv")
        for rows in sizes:
            table = frame(pd, rows)
            peer[("save", rows)] = best_of(lambda: table.to_csv(path, index=False), args.repeat)
            peer[("load", rows)] = best_of(lambda: pd.read_csv(path), args.repeat)
    ours = run_bench(args.bench, sizes) if args.bench else {}

    print_comparison(pd, peer, ours, args.repeat, 10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
