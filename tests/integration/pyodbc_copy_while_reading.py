"""A table copied row by row while it is read: each row read from one cursor is inserted through
another of the same connection, once with the connection committing each statement itself and
once with a commit after each row. Every row reaches the copy, as sqlite3 reads the server's file.

Usage: pyodbc_copy_while_reading.py DSN DATABASE  (prints "ok" when every check passed)
"""
import sqlite3
import sys

import pyodbc

dsn, database = sys.argv[1], sys.argv[2]
connection = pyodbc.connect("DSN=%s;UID=karvell;PWD=karvell" % dsn, autocommit=True)
setup = connection.cursor()
setup.execute("create table source (id integer, v text)")
for n in range(1, 11):
    setup.execute("insert into source values (?, ?)", n, "r%d" % n)
for name, commit in (("copy_auto", False), ("copy_committed", True)):
    setup.execute("create table %s (id integer, v text)" % name)
    connection.autocommit = not commit
    reading, writing = connection.cursor(), connection.cursor()
    for row in reading.execute("select id, v from source order by id"):
        writing.execute("insert into %s values (?, ?)" % name, row.id, row.v)
        if commit:
            connection.commit()
    reading.close()
    writing.close()
    connection.autocommit = True
connection.close()

stored = sqlite3.connect(database)
source = stored.execute("select id, v from source order by id").fetchall()
assert len(source) == 10, source
for name in ("copy_auto", "copy_committed"):
    copied = stored.execute("select id, v from %s order by rowid" % name).fetchall()
    assert copied == source, (name, copied)
print("ok")
