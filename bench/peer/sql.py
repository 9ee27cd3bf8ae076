#!/usr/bin/python3
"""Times pandas to_sql into an SQLite file on the same data as sql_bench's saves.

Usage: /usr/bin/python3 bench/peer/sql.py [--bench build/bench/sql_bench] [--sizes 10000,100000]

The data are those of bench/BenchData.h: N rows by 10 columns C0..C9 of texts and numbers. pandas replaces
the table's rows in one transaction, as the flat save replaces its slice; the nested save stores one row per
cell and has no pandas counterpart, so both saves are set against the same to_sql. pandas is a benchmark
peer only; it is installed (Debian python3-pandas) when missing.
"""
import argparse
import os
import sqlite3
import sys
import tempfile

from common import best_of, ensure_pandas, frame, print_comparison, run_bench


def saver(table, path):
    """One save: the table's rows replace those stored, in one transaction."""
    def save():
        with sqlite3.connect(path) as connection:
            table.to_sql("T", connection, if_exists="replace", index=False)
        connection.close()
    return save


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--bench", help="the sql_bench program, to print ratios")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]

    pd = ensure_pandas()
    peer = {}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "T.sqlite")
        for rows in sizes:
            save = saver(frame(pd, rows), path)
            peer[("sql_flat_save", rows)] = peer[("sql_nested_save", rows)] = best_of(save, args.repeat)
    ours = run_bench(args.bench, sizes) if args.bench else {}

    print_comparison(pd, peer, ours, args.repeat, 16)
    return 0


if __name__ == "__main__":
    sys.exit(main())
