#!/usr/bin/python3
"""Times pandas to_sql into an SQLite file on the same data as sql_bench's saves, and pandas read_sql and the
sqlite3 module's own fetch of the rows sql_bench's loads read.

Usage: /usr/bin/python3 bench/peer/sql.py [--bench build/bench/sql_bench] [--sizes 10000,100000]

The data are those of bench/BenchData.h: N rows by 10 columns C0..C9 of texts and numbers. pandas replaces
the table's rows in one transaction, as the flat save replaces its slice; the nested save stores one row per
cell and has no pandas counterpart, so both saves are set against the same to_sql; nested_saver times
SQLite's own executemany of the rows the nested save stores. pandas is a benchmark peer only; it is installed
(Debian python3-pandas) when missing.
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


# The nested save's table and index, as the arena script makes them.
NESTED_SCHEMA = [
    "create table if not exists TableData (RowNumber integer primary key, DravelId integer not null, "
    "TableId integer not null, Tag text collate nocase, Item integer, Value text collate nocase, "
    "RelatedTableId integer, AttributeTableId integer)",
    "create index if not exists TableDataByDravel on TableData (DravelId, RowNumber)",
]


def number_text(value):
    """A number as the nested save stores it: whole numbers plain, else 16 digits when they read back."""
    if value == int(value) and abs(value) < 1e15:
        return str(int(value))
    sixteen = f"{value:.16g}"
    return sixteen if float(sixteen) == value else repr(value)


def nested_rows(table, dravel_id=1):
    """The rows the nested save stores for the table named T: a head row, then per column its key (item 0)
    and its values, each with the save's id, the table's number, the column, the item and the value's text."""
    rows = [(dravel_id, 1, "Attributes", 1, "T", 2, None)]
    for column in table.columns:
        rows.append((dravel_id, 2, column, 0, column, None, None))
        for item, value in enumerate(table[column].tolist(), start=1):
            text = number_text(value) if isinstance(value, float) else value
            rows.append((dravel_id, 2, column, item, text, None, None))
    return rows


def nested_saver(table, path):
    """SQLite's own executemany of the rows the nested save stores, replacing the save's earlier rows in one
    transaction, as the nested save does."""
    rows = nested_rows(table)
    with sqlite3.connect(path) as connection:
        # The journal the project's driver keeps its arenas in.
        connection.execute("pragma journal_mode=WAL")
        for statement in NESTED_SCHEMA:
            connection.execute(statement)
    connection.close()

    def save():
        connection = sqlite3.connect(path)
        connection.execute("pragma synchronous=NORMAL")
        with connection:
            connection.execute("delete from TableData where DravelId = ?", (1,))
            connection.executemany(
                "insert into TableData (DravelId, TableId, Tag, Item, Value, RelatedTableId, AttributeTableId) "
                "values (?, ?, ?, ?, ?, ?, ?)", rows)
        connection.close()
    return save


# What the loads read: the flat load's slice (every row, named by the column S) and the nested load's rows of
# one save, in the order the nested load asks for them.
FLAT_QUERY = "select * from L where S = 'a'"
NESTED_QUERY = ("select TableId, Tag, Item, Value, RelatedTableId, AttributeTableId from TableData "
                "where DravelId = 1 order by RowNumber")


def stored(table, path, nested):
    """Stores the rows a load reads in the SQLite file at path: the flat load's table (with S "a" in every row),
    or the rows the nested save stores, in the driver's journal mode."""
    connection = sqlite3.connect(path)
    connection.execute("pragma journal_mode=WAL")
    with connection:
        if nested:
            for statement in NESTED_SCHEMA:
                connection.execute(statement)
            connection.executemany(
                "insert into TableData (DravelId, TableId, Tag, Item, Value, RelatedTableId, AttributeTableId) "
                "values (?, ?, ?, ?, ?, ?, ?)", nested_rows(table))
        else:
            table.assign(S="a").to_sql("L", connection, if_exists="replace", index=False)
    connection.close()


def loader(pd, path, nested, fetch):
    """One load of the stored rows: pandas read_sql through the sqlite3 module, or (fetch) the module's own fetch
    of every row."""
    query = NESTED_QUERY if nested else FLAT_QUERY

    def load():
        connection = sqlite3.connect(path)
        try:
            if fetch:
                return connection.execute(query).fetchall()
            return pd.read_sql(query, connection)
        finally:
            connection.close()
    return load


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
