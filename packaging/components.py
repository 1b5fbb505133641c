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

Where a component's copyright file gives some of its files other terms
than the component's, the component says where each member's source file
is (member_sources), and notice.py reads Debian's source of it: each member
that the link takes must be covered by a paragraph under the component's
licence, or the build stops, naming the member and the paragraph.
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
class PublicDomain:
    """Files that their copyright file says are in the public domain: the
    notice says that a copy need carry nothing of them. Where a component
    claims its files by where they come from, not member by member, the
    copyright file's paragraph of the source file PATH must say so."""
    path: str = ""


@dataclass(frozen=True)
class SourceNotice:
    """The notice carries the licence block that opens this source file, in
    its own words, where the file's licence asks that its own notice be
    reproduced; the copyright file's paragraph for the file must give the
    component's licence."""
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
    licence: str         # as an SPDX expression (LicenseRef-public-domain
                         # where SPDX has no id)
    debian_licence: str  # the same, as Debian's copyright format names it
    holders: str         # the copyright holders, for a .deb's copyright file
    passed_on: str       # why a copy of the program need carry none of its
                         # source: the sentence that the notice gives
    notice: object       # what a copy must carry of it: ExceptionOnly,
                         # LicenceParagraphs, FileParagraph, SourceNotice
                         # or PublicDomain; None for a component that is never
                         # part of the download
    run_time_only: bool = False  # it may only be loaded where the program
                         # runs, as a shared library, never linked into it:
                         # its terms would ask for its source to travel
    member_sources: tuple = ()  # where, in Debian's source of it, the source
                         # file of an input is: patterns tried in order,
                         # each one or more, blank-separated, in which
                         # {stem} is the input's name without its suffix
                         # and {arch} the source's folder for the CPU (the
                         # longest name under arch/ that the target's CPU
                         # begins with); every file that the first to match
                         # names must be under the component's terms


# musl's Makefile builds a member from the CPU's own source file where there
# is one, in place of the generic C file, from the folders of src/ and the
# malloc that it names (MALLOC_DIR), whose members share names with the old
# one's; the start-up files come from crt/.
MUSL_SOURCES = ("src/*/{arch}/{stem}.[sS]", "src/*/{arch}/{stem}.c",
                "src/*/{stem}.c src/malloc/mallocng/{stem}.c",
                "crt/{arch}/{stem}.[sS]", "crt/{stem}.c")



COMPONENTS = (
    Component(
        name="GNU C Library start-up files",
        source="glibc",
        files=("*/crt1.o", "*/Scrt1.o", "*/rcrt1.o", "*/crti.o", "*/crtn.o"),
        licence="LGPL-2.1-or-later WITH GCC-exception-2.0-note",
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
        "that its copyright notice, its conditions and its disclaimer, below in the "
        "words of its source file, travel with a copy of the program in its documents.",
        notice=SourceNotice("src/string/arm/memcpy.S"),
        member_sources=MUSL_SOURCES,
    ),
    Component(
        name="musl's start-up files",
        source="musl",
        files=("*/crt1.o", "*/Scrt1.o", "*/rcrt1.o", "*/crti.o", "*/crtn.o"),
        licence="LicenseRef-public-domain",
        debian_licence="public-domain",
        holders="Rich Felker and others",
        passed_on="musl's start-up files are in the public domain, as Debian's copyright "
        "file of musl says of its crt folder.",
        notice=PublicDomain(),
        member_sources=MUSL_SOURCES,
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
        member_sources=MUSL_SOURCES,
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
        "terms, as long as the program was compiled by an Eligible Compilation "
        "Process: by GCC, alone or with GPL-compatible software, or by a compiler that "
        "uses no part of GCC, as altsum's Clang does.",
        notice=ExceptionOnly("the GCC Runtime Library Exception, version 3.1,", "GPL-3"),
    ),
    Component(
        name="MinGW-w64 start-up code",
        source="mingw-w64",
        # Built from its crt folder alone (mingw-w64-crt/Makefile.am:
        # src_libmingw32, and crt2.o, crtbegin.o and crtend.o from
        # crt/crtexe.c, crtbegin.c and crtend.c).
        files=("*/crt2.o", "*/crtbegin.o", "*/crtend.o", "*/libmingw32.a(*)"),
        licence="LicenseRef-public-domain",
        debian_licence="public-domain",
        holders="the mingw-w64 project",
        passed_on="MinGW-w64's start-up code, the members named under it below, is "
        "built from its crt folder, which Debian's copyright file of mingw-w64 says is in "
        "the public domain.",
        notice=PublicDomain("mingw-w64-crt/crt/crtexe.c"),
    ),
    Component(
        name="MinGW-w64 helpers",
        source="mingw-w64",
        # Built from its misc folder (mingw-w64-crt/misc/mingw_matherr.c,
        # __p__acmdln.c, __p__commode.c, __p__fmode.c and
        # invalid_parameter_handler.c), which Debian's copyright file of
        # mingw-w64 gives as public domain, as its crt folder; its other
        # members of these libraries come from folders under its licence.
        files=("*/libmingwex.a(*-mingw_matherr.o)", "*/libmsvcrt.a(*-__p__acmdln.o)",
               "*/libmsvcrt.a(*-__p__commode.o)", "*/libmsvcrt.a(*-__p__fmode.o)",
               "*/libmsvcrt.a(*-invalid_parameter_handler.o)"),
        licence="LicenseRef-public-domain",
        debian_licence="public-domain",
        holders="the mingw-w64 project",
        passed_on="MinGW-w64's helpers, the members named under them below, are built from "
        "its misc folder, which Debian's copyright file of mingw-w64 says is in the public "
        "domain.",
        notice=PublicDomain("mingw-w64-crt/misc/mingw_matherr.c"),
    ),
    Component(
        name="MinGW-w64 runtime",
        source="mingw-w64",
        files=("*",),
        licence="ZPL-2.1",
        debian_licence="ZPL-2.1",
        holders="the mingw-w64 project",
        passed_on="MinGW-w64's other run-time code is under the Zope Public License 2.1, "
        "which asks that its copyright notice, its conditions and its disclaimer, "
        "below, travel with a copy of the program in its documents.",
        notice=LicenceParagraphs("ZPL-2.1"),
    ),
)
