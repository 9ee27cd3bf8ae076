"""A generic ODBC client against the driver: connect by data-source name, run statements, read typed results."""
import sys

import pyodbc

dsn = sys.argv[1]
connection = pyodbc.connect("DSN=" + dsn)  # manual commit, as pyodbc opens connections
cursor = connection.cursor()
cursor.execute("create table [Tools]..[Prices] ([Item] nvarchar(30), [Qty] int, [Price] float)")
cursor.execute("insert into [Tools]..[Prices] ([Item], [Qty], [Price]) values  ('tea', '3', '2.5'),"
               "('O''Hara''s ]mix[', NULL, 0.1),('Zürich', 7, NULL)")
assert cursor.rowcount == 3, cursor.rowcount
connection.commit()

cursor.execute("select [Item], [Qty], [Price] from [Tools]..[Prices] order by [Item]")
assert [d[0] for d in cursor.description] == ["Item", "Qty", "Price"], cursor.description
rows = [tuple(r) for r in cursor.fetchall()]
assert rows == [("O'Hara's ]mix[", None, 0.1), ("tea", 3, 2.5), ("Zürich", 7, None)], rows

cursor.execute("delete from [Tools]..[Prices]")
connection.rollback()
cursor.execute("select count(*) as N from [Tools]..[Prices]")
assert cursor.fetchone()[0] == 3

cursor.execute("exec [Tools]..VX_GetDravelId  'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0")
first = cursor.fetchone()[0]
connection.commit()
cursor.execute("exec [Tools]..VX_GetDravels  'G', '', 'Dravels'")
assert [tuple(r) for r in cursor.fetchall()] == [("T",)]

try:
    cursor.execute("select * from [Tools]..[Nope]")
    raise AssertionError("an unknown table was accepted")
except pyodbc.ProgrammingError as error:
    assert error.args[0] == "42S02" and "Invalid object name 'Tools..Nope'." in error.args[1], error.args

# The catalogue: the arena's tables (not the driver's own) and a table's columns.
tables = [(t.table_cat, t.table_schem, t.table_name, t.table_type) for t in cursor.tables(catalog="Tools")]
assert ("Tools", "dbo", "Prices", "TABLE") in tables and ("Tools", "dbo", "TableIndex", "TABLE") in tables, tables
assert not [t for t in tables if t[2].lower().startswith(("vx_", "sqlite_"))], tables
columns = [(c.column_name, c.type_name, c.data_type, c.column_size, c.ordinal_position)
           for c in cursor.columns(table="Prices", catalog="Tools")]
assert columns == [("Item", "nvarchar", pyodbc.SQL_WVARCHAR, 30, 1), ("Qty", "int", pyodbc.SQL_BIGINT, 19, 2),
                   ("Price", "float", pyodbc.SQL_DOUBLE, 15, 3)], columns

connection.close()
print("pyodbc ok", first)
