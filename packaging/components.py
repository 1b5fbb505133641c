# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What a program that ships may be linked with, and under which terms.

packaging/notice.py reads the link map of each program that ships and finds
every input of the link: each object file (the start-up files among them),
each archive member, and each shared library that the program loads where
it runs. altsum's own objects come from its build; every other input comes
from a Debian package, or from Debian's source built here
(cmake/musl-from-source.sh), and must be claimed by a component below, or
the build stops and names it. The first component that claims an input
takes it: put a narrow component before a wider one.

A new component goes in COMPONENTS, with what its terms ask of a copy:
its licence, why a copy of the program need carry no source of it, and the
text that must travel with one. The facts themselves come from outside:
the version from dpkg, and the text from the component's own copyright
file, as Debian gives it.
"""
from dataclasses import dataclass


@dataclass(frozen=True)
class ExceptionOnly:
    """A licence whose exception lets the program be passed on under any
    terms: the notice names the exception and carries no text; a .deb's
    copyright file points at the licence's text that every Debian system
    has, in /usr/share/common-licenses."""
    exception: str
    common_licence: str


@dataclass(frozen=True)
class LicenceParagraphs:
    """The notice carries, from the component's copyright file (Debian's
    machine-readable format), the copyright lines of every paragraph of
    files under this licence but Debian's packaging's, and the licence's
    text."""
    licence: str


@dataclass(frozen=True)
class FileParagraph:
    """The notice carries, from the component's copyright file, the
    copyright lines of the paragraph that covers this source file, and its
    licence's text."""
    path: str


@dataclass(frozen=True)
class Component:
    name: str            # as the notice and the bill of materials name it
    source: str          # the Debian source package that the input was built
                         # from: the source of the package that holds it, or
                         # one that the package names in Built-Using, as
                         # Debian's cross toolchains do (a shell pattern)
    files: tuple         # the inputs it claims: the path, or for an archive
                         # member ARCHIVE(MEMBER) (shell patterns)
    licence: str         # as an SPDX expression
    debian_licence: str  # the same, as Debian's copyright format names it
    holders: str         # the copyright holders, for a .deb's copyright file
    passed_on: str       # why a copy of the program need carry none of its
                         # source: the sentence that the notice gives
    notice: object       # what a copy must carry of it: ExceptionOnly,
                         # LicenceParagraphs or FileParagraph; None for a
                         # component that is never part of the download
    run_time_only: bool = False  # it may only be loaded where the program
                         # runs, as a shared library, never linked into it:
                         # its terms would ask for its source to travel



COMPONENTS = (
    Component(
        name="GNU C Library start-up files",
        source="glibc",
        files=("*/crt1.o", "*/Scrt1.o", "*/rcrt1.o", "*/crti.o", "*/crtn.o"),
        licence="LGPL-2.1-or-later WITH GCC-exception-2.0",
        debian_licence="LGPL-2.1+ with GCC-2.0 exception",
        holders="Free Software Foundation, Inc.",
        passed_on="glibc's start-up files are under the LGPL 2.1 with an exception "
        "that gives unlimited permission to link them into any program and to "
        "pass it on without any restriction from them.",
        notice=ExceptionOnly("the exception of glibc's start-up files, which gives unlimited "
                             "permission to link them into any program,", "LGPL-2.1"),
    ),
    Component(
        name="GNU C Library",
        source="glibc",
        files=("*",),
        licence="LGPL-2.1-or-later",
        debian_licence="LGPL-2.1+",
        holders="Free Software Foundation, Inc. and others",
        passed_on="glibc itself is no part of the download: the program loads it, "
        "as libc.so.6, from the system where it runs.",
        notice=None,
        run_time_only=True,
    ),
    Component(
        name="musl's memcpy for ARM",
        source="musl",
        files=("*/arm-linux-musleabi*/libc.a(memcpy.lo)",),
        licence="BSD-2-Clause",
        debian_licence="BSD-2-clause",
        holders="The Android Open Source Project",
        passed_on="musl's memcpy for ARM is under the BSD 2-clause licence, which asks "
        "that its copyright notice, its conditions and its disclaimer, below, travel "
        "with a copy of the program in its documents.",
        notice=FileParagraph("src/string/arm/memcpy.S"),
    ),
    Component(
        name="musl",
        source="musl",
        files=("*",),
        licence="MIT",
        debian_licence="Expat",
        holders="Rich Felker and others",
        passed_on="musl is under the MIT licence, which asks that its copyright "
        "notice and permission notice, below, travel with a copy of the program.",
        notice=LicenceParagraphs("MIT"),
    ),
    Component(
        name="libgcc",
        source="gcc-[0-9][0-9]",
        files=("*/libgcc.a(*)", "*/libgcc_eh.a(*)", "*/crtbegin*.o", "*/crtend*.o", "*/crt[in].o"),
        licence="GPL-3.0-or-later WITH GCC-exception-3.1",
        debian_licence="GPL-3+ with GCC-3.1 exception",
        holders="Free Software Foundation, Inc.",
        passed_on="libgcc is under the GPL 3 with the GCC Runtime Library Exception, "
        "which lets a program that its parts are linked into be passed on under any "
        "terms.",
        notice=ExceptionOnly("the GCC Runtime Library Exception, version 3.1,", "GPL-3"),
    ),
    Component(
        name="MinGW-w64 runtime",
        source="mingw-w64",
        files=("*",),
        licence="ZPL-2.1",
        debian_licence="ZPL-2.1",
        holders="the mingw-w64 project",
        passed_on="MinGW-w64's run-time code is under the Zope Public License 2.1, "
        "which asks that its copyright notice, its conditions and its disclaimer, "
        "below, travel with a copy of the program in its documents (the members "
        "from its crt folder are in the public domain).",
        notice=LicenceParagraphs("ZPL-2.1"),
    ),
)
