#!/usr/bin/python3
"""The side-by-side report of scripts/bench: each benchmark of this system and its pandas peer, run alternately.

Usage: /usr/bin/python3 bench/peer/report.py --build BUILD_FOLDER [--quick] [--rounds 3]

Prints one tab-separated table: operation, rows, this system's seconds, pandas' seconds and their ratio (this
system's time over pandas' time: below 1 is faster; the "SQLDravel save/sqlite3" line sets the nested save against
SQLite's own executemany of the rows it stores instead), each time the median of the rounds. Every round runs each
benchmark program once and then times pandas on the same operations, so a machine busy for a while slows both
sides alike. --quick runs the 100k-row lines alone.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

import algebra
import sql
from common import best_of, ensure_pandas, frame

# (label, benchmark name) per program, and the sizes of the full and the quick report.
FILES = [("PlainText save", "save"), ("PlainText load", "load"),
         ("TaggedXML save", "xml_save"), ("TaggedXML load", "xml_load")]
SQL = [("SQLFlat save", "sql_flat_save"), ("SQLDravel save", "sql_nested_save"),
       ("SQLDravel save/sqlite3", "sql_nested_save_sqlite3")]
# Lines that set one of this system's times against another peer: the benchmark they take their time from.
OTHER_PEER = {"sql_nested_save_sqlite3": "sql_nested_save"}
ALGEBRA = [(name, name) for name in
           ["Merge", "Append", "Select", "Filter", "SortTwoKeys", "Transpose", "Compare", "Add"]]
GROUPS = [("files_bench", FILES, [100000, 1000000]),
          ("sql_bench", SQL, [10000, 100000]),
          ("algebra_bench", ALGEBRA, [100000, 1000000])]


def ours(program, names, sizes):
    """Seconds per iteration of each (benchmark name, size) in one run of the program."""
    pattern = "^BM_(" + "|".join(names) + ")/(" + "|".join(str(n) for n in sizes) + ")$"
    output = subprocess.run([program, "--benchmark_format=json", f"--benchmark_filter={pattern}",
                             "--benchmark_min_time=0.2"],
                            check=True, capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        name, size = entry["name"].split("/")
        scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[entry["time_unit"]]
        times[(name[len("BM_"):], int(size))] = entry["real_time"] * scale
    return times


class Peers:
    """pandas' calls for each (benchmark name, size), built once and reused by every round."""

    def __init__(self, pd, folder):
        self.pd = pd
        self.folder = folder
        self.calls = {}

    def add_files(self, rows):
        table = frame(self.pd, rows)
        path = os.path.join(self.folder, f"T{rows}.csv")
        save = lambda: table.to_csv(path, index=False)
        save()
        load = lambda: self.pd.read_csv(path)
        for name, call in [("save", save), ("xml_save", save), ("load", load), ("xml_load", load)]:
            self.calls[(name, rows)] = call

    def add_sql(self, rows):
        save = sql.saver(frame(self.pd, rows), os.path.join(self.folder, "T.sqlite"))
        self.calls[("sql_flat_save", rows)] = self.calls[("sql_nested_save", rows)] = save
        # SQLite's own executemany of the rows the nested save stores.
        self.calls[("sql_nested_save_sqlite3", rows)] = sql.nested_saver(
            frame(self.pd, rows), os.path.join(self.folder, "N.sqlite"))

    def add_algebra(self, rows):
        for name, call in algebra.operations(self.pd, *algebra.build(self.pd, rows)).items():
            self.calls[(name, rows)] = call


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder holding bench/")
    parser.add_argument("--quick", action="store_true", help="the 100k-row lines alone")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", help="the programs to run, comma separated (files_bench,sql_bench,algebra_bench)")
    args = parser.parse_args()

    pd = ensure_pandas()
    groups = [(program, operations, [n for n in sizes if not args.quick or n == 100000])
              for program, operations, sizes in GROUPS if not args.only or program in args.only.split(",")]
    mine = {}
    theirs = {}
    with tempfile.TemporaryDirectory() as folder:
        peers = Peers(pd, folder)
        adders = {"files_bench": peers.add_files, "sql_bench": peers.add_sql, "algebra_bench": peers.add_algebra}
        for program, _, sizes in groups:
            for rows in sizes:
                adders[program](rows)
        for round_ in range(args.rounds):
            for program, operations, sizes in groups:
                path = os.path.join(args.build, "bench", program)
                names = [name for _, name in operations]
                print(f"round {round_ + 1}: {program}", file=sys.stderr)
                for key, seconds in ours(path, names, sizes).items():
                    mine.setdefault(key, []).append(seconds)
                for name in names:
                    for rows in sizes:
                        seconds = best_of(peers.calls[(name, rows)], 1) / 1000.0
                        theirs.setdefault((name, rows), []).append(seconds)

    print("operation\trows\tproject_s\tpandas_s\tratio")
    for _, operations, sizes in groups:
        for label, name in operations:
            for rows in sizes:
                key = (OTHER_PEER.get(name, name), rows)
                project = statistics.median(mine[key]) if key in mine else None
                peer = statistics.median(theirs[(name, rows)])
                shown = f"{project:.4f}" if project is not None else "failed"
                ratio = f"{project / peer:.2f}" if project is not None else "-"
                print(f"{label}\t{rows}\t{shown}\t{peer:.4f}\t{ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
