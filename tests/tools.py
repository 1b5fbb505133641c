# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The table of tools (cmake/tools.txt) for Python, as its one reader,
cmake/tools.sh, gives it: the Debian package of each tool that the tests,
the checks and the release run; and whether this machine has them.

    rows()              every row, as a dict from the columns' names
    find(*names)        {name: (kind, package)} of each tool NAME;
                        LookupError, naming each that the table has no row
                        for
    package_of(name)    the Debian package of the tool NAME
    lacking(*names)     what this machine lacks of NAMES, with the Debian
                        packages to install, in a sentence; "" for nothing
    need(test, *names)  skips TEST, saying so, where the machine lacks any
                        of NAMES

A tool is a program, found on PATH, or a module that this Python imports:
one of Debian's Python (/usr/bin/python3), which the checks run with.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "tools.sh")


COLUMNS = ("tool", "kind", "package", "needed_by")


def read(mode, *arguments, reader=READER):
    """The reader's lines, each as its values. The shell by its path, and
    the reader needs no other program: a test may run with no PATH."""
    done = subprocess.run(["/bin/sh", reader, mode, *arguments], capture_output=True, text=True)
    if done.returncode != 0:
        raise LookupError(done.stderr.strip())
    return [line.split("\t") for line in done.stdout.splitlines()]


def rows(reader=READER):
    return [dict(zip(COLUMNS, values, strict=True)) for values in read("rows", reader=reader)]


def find(*names, reader=READER):
    return {name: (kind, package) for name, kind, package in read("find", *names, reader=reader)}


def package_of(name, reader=READER):
    return find(name, reader=reader)[name][1]




def importable(module):
    try:
        return importlib.util.find_spec(module) is not None
    except ModuleNotFoundError:
        return False


def lacking(*names, reader=READER):
    rows = find(*names, reader=reader)
    programs = [name for name in names if rows[name][0] == "program" and shutil.which(name) is None]
    modules = [name for name in names if rows[name][0] == "module" and not importable(name)]
    said = []
    if programs:
        packages = " ".join(dict.fromkeys(rows[name][1] for name in programs))
        said.append(f"{', '.join(programs)} missing (apt-get install {packages})")
    if modules:
        packages = " ".join(dict.fromkeys(rows[name][1] for name in modules))
        said.append(f"{sys.executable} has no {', '.join(modules)} (apt-get install {packages})")
    return "; ".join(said)


def need(test, *names, reader=READER):
    missing = lacking(*names, reader=reader)
    if missing:
        test.skipTest(missing)
