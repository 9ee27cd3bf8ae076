"""Hostile names and files through pyodbc: long names are refused with the server's error, texts no 16-bit length
counts arrive cut, and files of the folder that are no databases are passed over."""
import os
import sqlite3
import sys

import pyodbc

dsn, folder = sys.argv[1], sys.argv[2]
connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
cursor = connection.cursor()
cursor.execute("create table [Tools]..[Short] ([A] nvarchar(5))")


def refused(statement):
    try:
        cursor.execute(statement)
    except pyodbc.Error as error:
        return error.args
    raise AssertionError("accepted: " + statement[:80])


for statement, start in [("select * from [Tools]..[" + "t" * 100000 + "]", "t" * 128),
                         ("select [A] as [" + "a" * 70000 + "] from [Tools]..[Short]", "a" * 128)]:
    state, message = refused(statement)
    assert state == "42000", (state, message[:200])
    assert "The identifier that starts with '" + start + "' is too long. Maximum length is 128. (103)" in message, \
        message[:300]

# A message longer than any 16-bit length: it arrives cut, as an error of its own kind.
state, message = refused("select 'z' '" + "q" * 100000 + "'")
assert state == "42000" and "Incorrect syntax near 'qqq" in message, (state, message[:200])

made = os.path.join(folder, "Made.sqlite")
junk = os.path.join(folder, "Junk.sqlite")
link = os.path.join(folder, "Linked.sqlite")
try:
    # A column that another program named beyond any bound is described by its first 32,766 characters.
    other = sqlite3.connect(made)
    other.execute('create table W ("' + "w" * 70000 + '" text)')
    other.execute("insert into W values ('one')")
    other.commit()
    other.close()
    cursor.execute("select * from [Made]..[W]")
    assert [d[0] for d in cursor.description] == ["w" * 32766], [len(d[0]) for d in cursor.description]
    assert cursor.fetchall()[0][0] == "one"

    # A file that is no database and a link are passed over; the rest is listed.
    with open(junk, "wb") as garbage:
        garbage.write(bytes(range(256)) * 20)
    os.symlink(os.path.join(folder, "Tools.sqlite"), link)
    catalogs = sorted({t.table_cat for t in cursor.tables()})
    assert catalogs == ["Made", "Tools"], catalogs
    columns = [c.column_name for c in cursor.columns(table="Short")]
    assert columns == ["A"], columns
finally:
    for path in (made, junk, link):
        if os.path.lexists(path):
            os.remove(path)

connection.close()
print("pyodbc hostile ok")
