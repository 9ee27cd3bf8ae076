#!/usr/bin/python3
"""Times the pandas operations closest to the table algebra on the same data as algebra_bench.

Usage: /usr/bin/python3 bench/peer/algebra.py [--bench build/bench/algebra_bench] [--sizes 10000,100000]

The data are those of bench/BenchData.h: N rows by 10 columns C0..C9 of texts and numbers,
drawn from the same 32-bit linear congruential sequence. With --bench the benchmark program is run
too and the ratio of its time to the pandas time is printed per operation and size. pandas is a
benchmark peer only; it is installed (Debian python3-pandas) when missing.
"""
import argparse

from common import best_of, ensure_pandas, frame, print_comparison, run_bench


def build(pd, rows):
    return derive(pd, frame(pd, rows))


def derive(pd, table):
    """The table, the table with C4 one more in every 100th row, and the other table of the merge."""
    rows = len(table)
    changed = table.copy()
    every = [r for r in range(rows) if (r + 1) % 100 == 0]  # data row r + 1 of the table
    changed.loc[every, "C4"] = changed.loc[every, "C4"] + 1.0
    other = pd.DataFrame({**{f"C{k}": table[f"C{k}"] for k in range(5, 10)},
                          **{f"D{k}": table[f"C{k}"] for k in range(5)}})
    return table, changed, other


# The number columns, and the categories of the filter (those of bench/BenchData.h).
NUMBERS = ["C0", "C2", "C4", "C6", "C8"]
CATEGORIES = ["cat3", "cat14", "cat25", "cat36", "cat47", "cat58", "cat69", "cat70", "cat81", "cat92"]
SORT_KEYS = ["C5", "C2"]


def operations(pd, table, changed, other):
    numbers = NUMBERS
    categories = CATEGORIES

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
        "SortTwoKeys": lambda: table.sort_values(SORT_KEYS, kind="stable"),
        "Transpose": lambda: table.T,
        "Compare": lambda: table.compare(changed),
        "Add": add,
    }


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

    print_comparison(pd, peer, ours, args.repeat, 12)


if __name__ == "__main__":
    main()
