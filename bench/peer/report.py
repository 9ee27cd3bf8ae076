#!/usr/bin/python3
"""The side-by-side report of scripts/bench: each operation of this system and its peers, each measured as a
first call in a fresh process, as a user meets it.

Usage: /usr/bin/python3 bench/peer/report.py --build BUILD_FOLDER [--before BUILD_FOLDER] [--quick] [--rounds 3]
                                             [--only PROGRAMS]

Prints one tab-separated table: operation, rows, this system's seconds, then each peer's seconds, then this
system's time over each peer's (below 1 is faster), each time the median of the rounds. A round runs, for every
operation and size, this system's program and each peer, one fresh process each, so a machine busy for a
while slows all sides alike. The sides run in an order drawn afresh (from a fixed seed) for each operation and
round, as a process that starts right after another's exit finds the kernel's memory in that one's state
(freed small pages to gather into huge ones, or huge pages ready), which moved a side's first calls by several
times when each side always followed the same one. A peer without a counterpart of an operation, or one that
cannot run, shows "-".
The line "SQLDravel save/sqlite3" sets the nested save against SQLite's own executemany of the rows it stores,
in the pandas column; the lines "SQLFlat load" and "SQLDravel load" set the loads against pandas' read_sql of the
same stored rows and, in their "/sqlite3" lines, the sqlite3 module's own fetch of them, and a table after the
others gives each load's processor seconds and peak memory; the run fails when the nested load takes more
processor time than that fetch at a million rows. The "range-built" lines time the calls on the table built cell by cell as a worksheet range
is read, to set beside the same calls on the table built whole; they have no peer.
Then the sizes of the files of the largest saves, this system's own formats beside the peers' CSV, and the
bytes a cell of the table of a plain-text load. The sequences time whole runs of calls a user makes, each side
loading and saving its own files. The "Large" lines save and load back honest tables past 2^28 bytes of file in
each form and revision, and the report exits non-zero when any of them is refused. --quick runs the 100k-row
lines alone. --before adds
the columns of another build of this system (an earlier commit, built alike), measured in the same rounds, so a
change is seen before and after on one machine at one time.
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile

from common import ensure_pandas, frame

here = os.path.dirname(os.path.abspath(__file__))

# (label, operation name) per program, and the sizes of the full report. In each program a load follows the
# save of its form, which leaves the file it reads.
FILES = [("PlainText save", "save"), ("PlainText load", "load"),
         ("TaggedXML save", "xml_save"), ("TaggedXML load", "xml_load"),
         ("PlainText save sorted", "save_sorted")]
# The saves whose files' sizes the report prints, by the form each writes.
FORMATS = {"save": "plain text", "xml_save": "tagged XML"}
# Whole sequences a user runs, each side in its own files: this system's plain text, the peers' CSV.
SEQUENCES = [("Sequence load-filter-sort-add-save", "load_filter_sort_add_save"),
             ("Sequence append-sum-save-change", "append_sum_save_change")]
SQL = [("SQLFlat save", "sql_flat_save"), ("SQLDravel save", "sql_nested_save"),
       ("SQLDravel save/sqlite3", "sql_nested_save_sqlite3")]
# The loads of what the saves store, at sizes of their own: each beside pandas' read_sql of the same stored rows
# and (the /sqlite3 lines) the sqlite3 module's own fetch of them.
SQL_LOADS = [("SQLFlat load", "sql_flat_load"), ("SQLFlat load/sqlite3", "sql_flat_load_sqlite3"),
             ("SQLDravel load", "sql_nested_load"), ("SQLDravel load/sqlite3", "sql_nested_load_sqlite3")]
# Lines that set one of this system's times against another peer: the operation they take that time from.
OTHER_PEER = {"sql_nested_save_sqlite3": "sql_nested_save", "sql_flat_load_sqlite3": "sql_flat_load",
              "sql_nested_load_sqlite3": "sql_nested_load"}
ALGEBRA = [(name, name) for name in
           ["Merge", "Append", "Select", "Filter", "SortTwoKeys", "Transpose", "Compare", "Add"]]
# The same calls on the table built cell by cell, as a worksheet range is read: beside the lines above, they show
# whether such a table shares and reorders as fast as one built whole. The peers have no such table.
ALGEBRA += [(f"{name} range-built", f"Built{name}")
            for name in ["Merge", "Append", "Select", "Filter", "SortTwoKeys"]]
# Large honest tables past 2^28 bytes of file, saved and loaded back in each form and revision: 200,000 texts of
# 2,000 bytes in one index, 10 indices of 1,000,000 numbers, and the ragged table (revision 2: 100 indices, one of
# 1,100,000 items, the rest a key each). Each must save and load: a refusal fails the report. Not in --quick.
FORMS = [("plain text 2", "r2"), ("plain text 1", "r1"), ("tagged XML", "xml")]
LARGE = [(kind, [(f"Large {kind} {label} {step}", f"{kind}_{form}_{step}")
                 for label, form in FORMS if kind != "ragged" or form == "r2" for step in ("save", "load")], [rows])
         for kind, rows in [("texts", 200000), ("numbers", 1000000), ("ragged", 1100000)]]
# A sheet of one long column beside 100 columns of one item, padded to the long column by Sort, Transpose and
# Append, beside the same calls on a table of as many cells in columns of equal length. The peers have no such
# padding.
ALGEBRA += [(f"{name} {kind.lower()} sheet", f"{kind}{name}")
            for name in ["Sort", "Transpose", "Append"] for kind in ["Sparse", "Dense"]]
# deepCopy of a table whose cells hold as many distinct tables, or one table held by every cell: a copy costs what
# it copies. The peers have no nested tables.
ALGEBRA += [("DeepCopy distinct tables", "DeepCopyDistinct"), ("DeepCopy one shared table", "DeepCopyShared")]
OURS_ONLY = {name for _, name in ALGEBRA if name.startswith(("Built", "Sparse", "Dense", "DeepCopy"))}
OURS_ONLY |= {name for _, operations, _ in LARGE for _, name in operations}
MUST_PASS = {name for _, operations, _ in LARGE for _, name in operations}
GROUPS = [("files_bench", FILES, [100000, 1000000]),
          ("files_bench", SEQUENCES, [100000, 1000000]),
          ("sql_bench", SQL, [10000, 100000]),
          ("sql_bench", SQL_LOADS, [100000, 1000000]),
          ("algebra_bench", ALGEBRA, [100000, 1000000])]
GROUPS += [("files_bench", operations, sizes) for _, operations, sizes in LARGE]
QUICK = {"files_bench": 100000, "sql_bench": 10000, "algebra_bench": 100000}


# The processor seconds and peak kilobytes the loads print before their seconds, per (side, operation, rows).
LOAD_NOTES = {}


def seconds_of(command, env=None, note=None):
    """The seconds a first-call program prints; None when it has no such operation or fails. A load's processor
    seconds and peak go to LOAD_NOTES under note."""
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        if done.returncode != 2:
            print(f"failed: {' '.join(command)}: {done.stderr.strip()[-300:]}", file=sys.stderr)
        return None
    cpu = re.search(r"^cpu ([0-9.]+)$", done.stdout, re.M)
    peak = re.search(r"^peak (-?[0-9]+) kB$", done.stdout, re.M)
    if note and cpu and peak:
        LOAD_NOTES.setdefault(note, []).append((float(cpu.group(1)), int(peak.group(1))))
    return float(done.stdout.split()[-1])


class Ours:
    def __init__(self, build, folder):
        self.build = build
        self.folder = os.path.join(folder, "ours")
        os.makedirs(self.folder, exist_ok=True)

    def saved_bytes(self):
        """The size of the file the last save of a table left: its own form, plain text or tagged XML."""
        return os.path.getsize(os.path.join(self.folder, "Bench", "T.tbl"))

    def command(self, program, name, rows):
        command = [os.path.join(self.build, "bench", program), "--once", name, str(rows)]
        return command + [self.folder] if program == "files_bench" else command


class Before:
    """Another build of this system, as a peer: the columns of a change's before."""
    label = "before"

    def __init__(self, build, folder):
        self.ours = Ours(build, os.path.join(folder, "before"))

    def available(self):
        return True

    def seconds(self, name, rows):
        if name in OTHER_PEER:
            return None  # the line shows this system's own time against another peer
        program = next(program for program, operations, _ in GROUPS if name in (n for _, n in operations))
        return seconds_of(self.ours.command(program, name, rows))


class Pandas:
    """pandas through bench/peer/first_call.py."""
    label = "pandas"

    def __init__(self, folder):
        self.folder = folder

    def available(self):
        return True

    def seconds(self, name, rows):
        return seconds_of(["/usr/bin/python3", os.path.join(here, "first_call.py"), name, str(rows), self.folder],
                          note=(self.label, name, rows))


class Polars:
    """Polars for Node through bench/peer/first_call.js, installed by scripts/setup --bench."""
    label = "polars"

    def __init__(self, build, folder):
        self.folder = folder
        self.modules = os.path.join(build, "bench", "node", "node_modules")

    def available(self):
        return os.path.isdir(os.path.join(self.modules, "nodejs-polars"))

    def seconds(self, name, rows):
        env = dict(os.environ, NODE_PATH=self.modules)
        return seconds_of(["node", os.path.join(here, "first_call.js"), name, str(rows), self.folder], env)


def bytes_a_cell(build, rows):
    """The bytes a cell of the table of a plain-text load of the rows, as files_bench --memory measures it."""
    done = subprocess.run([os.path.join(build, "bench", "files_bench"), "--memory", str(rows)],
                          capture_output=True, text=True)
    found = re.search(r"\(([0-9.]+) bytes a cell\)", done.stdout)
    return found.group(1) if found else "failed"


def shown(value, digits=4):
    return "-" if value is None else f"{value:.{digits}g}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder holding bench/")
    parser.add_argument("--before", help="another build folder of this system, shown beside as 'before'")
    parser.add_argument("--quick", action="store_true", help="the 100k-row lines alone")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", help="the programs to run, comma separated (files_bench,sql_bench,algebra_bench)")
    args = parser.parse_args()

    pd = ensure_pandas()
    groups = [(program, operations, [QUICK[program]] if args.quick else sizes)
              for program, operations, sizes in GROUPS if not args.only or program in args.only.split(",")]
    if args.quick:
        groups = [group for group in groups if not any(name in MUST_PASS for _, name in group[1])]
    mine = {}
    theirs = {}
    file_bytes = {}  # (save, rows): the bytes of the file this system's save wrote; ("csv", rows): the peers' CSV
    with tempfile.TemporaryDirectory() as folder:
        ours = Ours(args.build, folder)
        peers = [peer for peer in (Pandas(folder), Polars(args.build, folder)) if peer.available()]
        if len(peers) < 2:
            print("note: nodejs-polars is not installed (scripts/setup --bench); no Polars column", file=sys.stderr)
        if args.before:
            peers.insert(0, Before(args.before, folder))
        for rows in sorted({rows for _, operations, sizes in groups for rows in sizes
                            if not any(name in MUST_PASS for _, name in operations)}):
            frame(pd, rows).to_csv(os.path.join(folder, f"data{rows}.csv"), index=False)
            file_bytes[("csv", rows)] = os.path.getsize(os.path.join(folder, f"data{rows}.csv"))
        sides = [ours] + peers
        order = random.Random(20261216)
        for round_ in range(args.rounds):
            for program, operations, sizes in groups:
                print(f"round {round_ + 1}: {program}", file=sys.stderr)
                for rows in sizes:
                    for _, name in operations:
                        key = (name, rows)
                        for side in order.sample(sides, len(sides)):
                            if side is not ours:
                                peer = side.label == Before.label or name not in OURS_ONLY
                                theirs.setdefault((side.label, *key), []).append(
                                    side.seconds(name, rows) if peer else None)
                            elif name not in OTHER_PEER:
                                mine.setdefault(key, []).append(
                                    seconds_of(ours.command(program, name, rows), note=("ours", *key)))
                                if name in FORMATS and mine[key][-1] is not None:
                                    file_bytes[key] = ours.saved_bytes()
        cells_rows = 100000 if args.quick else 1000000
        measured = not args.only or "files_bench" in args.only
        cells = bytes_a_cell(args.build, cells_rows) if measured else None
        cells_before = bytes_a_cell(args.before, cells_rows) if measured and args.before else None

    def median(times):
        times = [t for t in times if t is not None]
        return statistics.median(times) if times else None

    labels = [peer.label for peer in peers]
    refused = []
    print("\t".join(["operation", "rows", "project_s"] + [f"{label}_s" for label in labels] +
                    [f"ratio_{label}" for label in labels]))
    for _, operations, sizes in groups:
        for label, name in operations:
            for rows in sizes:
                project = median(mine[(OTHER_PEER.get(name, name), rows)])
                if name in MUST_PASS and any(t is None for t in mine[(name, rows)]):
                    refused.append(f"{label} ({rows})")
                others = [median(theirs[(peer, name, rows)]) for peer in labels]
                ratios = [project / other if project is not None and other else None for other in others]
                print("\t".join([label, str(rows), shown(project) if project is not None else "failed"] +
                                [shown(other) for other in others] + [shown(ratio, 3) for ratio in ratios]))
    saved = sorted(rows for name, rows in file_bytes if name == "save")
    if saved:
        rows = saved[-1]
        forms = ", ".join(f"{label} {file_bytes[(name, rows)] / 1e6:.1f} MB" for name, label in FORMATS.items()
                          if (name, rows) in file_bytes)
        print(f"file sizes\t{rows}\t{forms}: this system's own formats; the peers write CSV, "
              f"{file_bytes[('csv', rows)] / 1e6:.1f} MB")
    if cells is not None:
        print(f"bytes a cell\t{cells_rows}\t{cells}" + (f"\t{cells_before} (before)" if cells_before else ""))
    # The loads' processor time and peak memory (median of the rounds): this system's, pandas' read_sql and the
    # sqlite3 module's fetch of the same stored rows.
    loads = sorted({(name, rows) for side, name, rows in LOAD_NOTES if side == "ours"})
    if loads:
        print("\t".join(["load", "rows", "project_cpu_s", "project_peak_MB", "pandas_cpu_s", "pandas_peak_MB",
                         "sqlite3_cpu_s", "sqlite3_peak_MB"]))

        def noted(side, name, rows):
            notes = LOAD_NOTES.get((side, name, rows), [])
            if not notes:
                return ["-", "-"]
            return [shown(statistics.median(n[0] for n in notes)),
                    shown(statistics.median(n[1] for n in notes) / 1024.0)]
        for name, rows in loads:
            print("\t".join([name, str(rows)] + noted("ours", name, rows) + noted("pandas", name, rows) +
                            noted("pandas", name + "_sqlite3", rows)))
        # The nested load of a million rows (10,000,011 stored rows) takes less processor time than the sqlite3
        # module's fetch of the rows it reads: the run fails past it.
        slower = []
        for name, rows in loads:
            if name != "sql_nested_load" or rows < 1000000:
                continue
            ours_cpu = [n[0] for n in LOAD_NOTES.get(("ours", name, rows), [])]
            fetch_cpu = [n[0] for n in LOAD_NOTES.get(("pandas", name + "_sqlite3", rows), [])]
            if ours_cpu and fetch_cpu and statistics.median(ours_cpu) >= statistics.median(fetch_cpu):
                slower.append(f"{name} {rows}")
        if slower:
            print("slower than the sqlite3 module's fetch: " + ", ".join(slower), file=sys.stderr)
            return 1
    if refused:
        print(f"refused or failed: {', '.join(refused)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
