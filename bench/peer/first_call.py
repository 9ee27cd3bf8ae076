#!/usr/bin/python3
"""One pandas call timed in this fresh process, as scripts/bench measures each side.

Usage: /usr/bin/python3 bench/peer/first_call.py NAME ROWS FOLDER

FOLDER holds data<ROWS>.csv, the benchmark table written once by report.py; it is read before the timing.
The saves write into FOLDER, and a load reads what the save of the same rows left there; a sequence's load
reads data<ROWS>.csv. Prints the seconds of the call, the result's release included, or nothing and status 2
when NAME has no pandas counterpart. A load of SQL rows (sql_flat_load, sql_nested_load: pandas read_sql; with
_sqlite3: the sqlite3 module's fetch) reads a file of them that a child process stores in FOLDER at its first run,
and prints before its seconds the processor seconds of the call ("cpu S") and the most memory it held above the
process's size before it ("peak K kB").
"""
import gc
import os
import sys
import time

import algebra
import sql


def load_filter_sort_add_save(pd, source, path):
    """A load, Filter, SortTwoKeys, the numbers added to themselves, a save: as files_bench's sequence."""
    def run():
        table = pd.read_csv(source)
        sorted_ = table[table["C1"].isin(algebra.CATEGORIES)].sort_values(algebra.SORT_KEYS, kind="stable")
        added = sorted_.copy()
        added[algebra.NUMBERS] = sorted_[algebra.NUMBERS] + sorted_[algebra.NUMBERS]
        added.to_csv(path, index=False)
    return run


def append_sum_save_change(pd, table, path):
    """The table appended to itself, the sum of C4, a save, one cell changed: as files_bench's sequence."""
    def run():
        appended = pd.concat([table, table], ignore_index=True)
        total = appended["C4"].sum()
        appended.to_csv(path, index=False)
        appended.loc[4, "C4"] = total
        return appended
    return run


SQL_LOADS = {"sql_flat_load": (False, False), "sql_flat_load_sqlite3": (False, True),
             "sql_nested_load": (True, False), "sql_nested_load_sqlite3": (True, True)}


def resident_kb(field):
    """The resident kilobytes of this process: now (VmRSS), or the most it has held (VmHWM, which, unlike the
    resource usage's peak, starts afresh with the program)."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def sql_load(pd, name, rows, folder):
    """Times one load of the stored rows, stored beforehand by a child so that this process holds none of them."""
    nested, fetch = SQL_LOADS[name]
    path = os.path.join(folder, f"{'nested' if nested else 'flat'}{rows}.sqlite")
    if not os.path.exists(path):
        child = os.fork()
        if child == 0:
            table = pd.read_csv(os.path.join(folder, f"data{rows}.csv"))
            sql.stored(table, path + ".part", nested)
            os.rename(path + ".part", path)
            os._exit(0)
        os.waitpid(child, 0)
    load = sql.loader(pd, path, nested, fetch)
    gc.collect()
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")  # the peak from here on
    before = resident_kb("VmRSS")
    cpu = time.process_time()
    start = time.perf_counter()
    result = load()
    count = len(result)
    del result
    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu
    peak = resident_kb("VmHWM") - before
    if count != (rows * 10 + 11 if nested else rows):
        print(f"{name}: {count} rows", file=sys.stderr)
        return 1
    print(f"cpu {cpu:.3f}\npeak {peak} kB\n{seconds:.9f}")
    return 0


def main():
    name, rows, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    import pandas as pd
    if name in SQL_LOADS:
        return sql_load(pd, name, rows, folder)
    table = pd.read_csv(os.path.join(folder, f"data{rows}.csv"))
    path = os.path.join(folder, f"T{rows}.csv")
    if name in ("save", "xml_save"):
        call = lambda: table.to_csv(path, index=False)
    elif name == "save_sorted":
        sorted_ = table.sort_values(algebra.SORT_KEYS, kind="stable")
        call = lambda: sorted_.to_csv(path, index=False)
    elif name == "load_filter_sort_add_save":
        call = load_filter_sort_add_save(pd, os.path.join(folder, f"data{rows}.csv"), path)
    elif name == "append_sum_save_change":
        call = append_sum_save_change(pd, table, path)
    elif name in ("load", "xml_load"):
        call = lambda: pd.read_csv(path)
    elif name in ("sql_flat_save", "sql_nested_save"):
        call = sql.saver(table, os.path.join(folder, "T.sqlite"))
    elif name == "sql_nested_save_sqlite3":
        call = sql.nested_saver(table, os.path.join(folder, "N.sqlite"))
    else:
        call = algebra.operations(pd, *algebra.derive(pd, table)).get(name)
    if call is None:
        return 2
    start = time.perf_counter()
    result = call()
    del result
    print(f"{time.perf_counter() - start:.9f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
