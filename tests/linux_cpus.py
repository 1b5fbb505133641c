# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The table of Linux CPUs (cmake/linux-cpus.txt) for Python, as its one
reader, cmake/linux-cpus.sh, gives it: each row a dict from the columns'
names to its values, "" where the table has "-".

    rows()                every row, in the table's order
    column(name)          one column of every row
    row(column, value)    the row whose column is value; LookupError,
                          naming both, when there is none
"""
import os
import subprocess

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "linux-cpus.sh")


def rows(reader=READER):
    lines = subprocess.run(["sh", reader, "rows"], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    names = lines[0].split("\t")
    return [dict(zip(names, line.split("\t"), strict=True)) for line in lines[1:]]


def column(name, reader=READER):
    table = rows(reader)
    if table and name not in table[0]:
        raise KeyError(f"the table of Linux CPUs has no column {name}")
    return [cpu[name] for cpu in table]


def row(column_name, value, reader=READER):
    table = rows(reader)
    if table and column_name not in table[0]:
        raise KeyError(f"the table of Linux CPUs has no column {column_name}")
    for cpu in table:
        if cpu[column_name] == value:
            return cpu
    raise LookupError(f"the table of Linux CPUs has no row whose {column_name} is {value}")
