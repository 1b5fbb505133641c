# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What the checks of the notices and bills of materials share: link maps of
links that take files of this machine's own packages, so that dpkg and apt
answer for them as they do for a real link, and the notice step run on
them; each test skips, naming the Debian package, where one is missing."""
import os
import platform
import subprocess
import unittest

import tools

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = os.path.dirname(TESTS)
NOTICE_PY = os.path.join(TOP, "packaging", "notice.py")
PYTHON = "/usr/bin/python3"
AUTHOR = "Fixture Maintainers <fixture@example.org>"

# The install command of what a fixture needs, by what dpkg calls it.
INSTALL = {
    "musl-dev:armhf": "dpkg --add-architecture armhf; apt-get update; apt-get install musl-dev:armhf",
}


def architecture():
    return subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                          text=True).stdout.strip()


def owned(test, package, name):
    """The file NAME of the installed PACKAGE, as dpkg lists it; the test
    skips, naming the package, where it is not installed."""
    listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.splitlines()
    found = [path for path in listed if os.path.basename(path) == name and os.path.exists(path)]
    if not found:
        test.skipTest(f"no {name} of {package} ({INSTALL.get(package, f'apt-get install {package}')})")
    return found[0]


def native_libgcc(test):
    found = subprocess.run(["g++", "-print-libgcc-file-name"], capture_output=True, text=True)
    if found.returncode != 0 or not os.path.isfile(found.stdout.strip()):
        test.skipTest(f"no libgcc.a of g++ (apt-get install {tools.package_of('g++')})")
    return found.stdout.strip()


def write_map(path, build, members=(), needed=(), loaded=()):
    """A link map, as GNU ld writes one, of a link of BUILD/main.o that took
    the archive members MEMBERS (ARCHIVE(MEMBER)), kept the as-needed
    libraries NEEDED and loaded the files LOADED."""
    lines = ["Archive member included to satisfy reference by file (symbol)", ""]
    for member in members:
        lines += [member, f"                              {build}/main.o (symbol)"]
    lines += ["", "As-needed library included to satisfy reference by file (symbol)", ""]
    lines += [f"{name:<30}{build}/main.o (symbol)" for name in needed]
    lines += ["", "Linker script and memory map", "", f"LOAD {build}/main.o"]
    lines += [f"LOAD {file}" for file in loaded]
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


GLIBC_LICENCE = """/* {what}
   Copyright (C) {years} Free Software Foundation, Inc.
   This file is part of the GNU C Library.

   The GNU C Library is free software; you can redistribute it and/or
   modify it under the terms of the GNU Lesser General Public
   License as published by the Free Software Foundation; either
   version 2.1 of the License, or (at your option) any later version.
{exception}
   The GNU C Library is distributed in the hope that it will be useful,
   but WITHOUT ANY WARRANTY.  */
"""
GLIBC_EXCEPTION = """
   In addition to the permissions in the GNU Lesser General Public
   License, the Free Software Foundation gives you unlimited
   permission to link the compiled version of this file with other
   programs, and to distribute those programs without any restriction
   coming from the use of this file. (The fixture's own words.)
"""


def fixture_glibc_source(folder):
    """A small tree as Debian's source of glibc lays out the files that the
    start-up objects are built from: those of every CPU's sysdeps folder
    with the exception, csu/abi-note.c with it in other words, csu/init.c
    without it, as glibc 2.36's."""
    import components
    older_words = GLIBC_EXCEPTION.replace("(The fixture's own words.)", "(Older words of the fixture.)")
    files = {"csu/init.c": GLIBC_LICENCE.format(what="init", years="1997-2022", exception=""),
             "csu/abi-note.c": GLIBC_LICENCE.format(what="abi-note", years="1997-2022", exception=older_words)}
    for _, folders in components.GLIBC_SYSDEPS:
        for name in ("start.S", "crti.S", "crtn.S"):
            files[f"{folders[0]}/{name}"] = GLIBC_LICENCE.format(what=name, years="2001-2022",
                                                                exception=GLIBC_EXCEPTION)
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        with open(os.path.join(folder, path), "w", encoding="utf-8") as file:
            file.write(text)
    return folder


def run_notice(work, name, format, *extra, program="/bin/true"):
    """notice.py in FORMAT on WORK/NAME.map, into WORK/NAME/, with the bill
    of the program in WORK/NAME.cdx.json (PROGRAM stands for the program),
    and a fixture of glibc's source for this machine's CPU."""
    build = os.path.join(work, "build")
    glibc = os.path.join(work, "glibc-source")
    if not os.path.isdir(glibc):
        fixture_glibc_source(glibc)
    return subprocess.run(
        [PYTHON, NOTICE_PY, format, os.path.join(work, f"{name}.map"), build, "usr/bin/altsum", "1.0",
         os.path.join(work, name), os.path.join(work, f"{name}.cdx.json"), "--built", program,
         "--time", "1700000000", "--supplier", "the altsum authors", "--author", AUTHOR,
         "--source", f"glibc={glibc}", "--target", f"{platform.machine()}-linux-gnu", *extra],
        capture_output=True, text=True)


class Fixtures(unittest.TestCase):
    """A test with a folder of its own, and what it needs of this machine:
    the modules of Debian's Python of MODULES, above all."""
    MODULES = ("debian.deb822",)

    def setUp(self):
        tools.need(self, *self.MODULES)
        import tempfile
        self.folder = tempfile.TemporaryDirectory(prefix="altsum-notice-")
        self.addCleanup(self.folder.cleanup)
        self.work = self.folder.name
        self.build = os.path.join(self.work, "build")
        os.makedirs(self.build)
        self.arch = architecture()

    def notice(self, name, format, *extra, status=0, **named):
        done = run_notice(self.work, name, format, *extra, **named)
        if "apt has no record" in done.stderr:
            self.skipTest(f"{done.stderr.strip()} (apt-get update)")
        self.assertEqual(done.returncode, status, f"notice.py on {name}.map, saying:\n{done.stderr}")
        return done

    def read(self, *path):
        with open(os.path.join(self.work, *path), encoding="utf-8") as file:
            return file.read()

    def linked_map(self, name):
        """A link that took a start-up object of glibc, an archive member of
        libgcc and a shared library that --as-needed kept."""
        start_up = owned(self, f"libc6-dev:{self.arch}", "crti.o")
        libc = owned(self, f"libc6:{self.arch}", "libc.so.6")
        libgcc = native_libgcc(self)
        write_map(os.path.join(self.work, f"{name}.map"), self.build, [f"{libgcc}(cpuinfo.o)"],
                  ["libc.so.6"], [start_up, libgcc, libc])
