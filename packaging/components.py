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

A new component goes in COMPONENTS, with its licence, what its terms ask
of a copy of the program, and the text that must travel with one. The
facts themselves come from outside: the version from dpkg, the text from
the component's own copyright file, as Debian gives it, or from its source
files, and who made it from that copyright file's header (Upstream-Name,
Upstream-Contact, Source) where the file is in Debian's machine-readable
format.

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
    terms: the notice quotes the exception whole, from the component's
    copyright file, from its HEADING to the end of its last section (whose
    title is LAST); a .deb's copyright file points at the licence's own
    text, which every Debian system has, in /usr/share/common-licenses."""
    exception: str
    common_licence: str
    heading: str
    last: str
    copyright: str       # the opening words of the file's paragraph of
                         # the component's copyright lines


@dataclass(frozen=True)
class SourceExceptions:
    """Start-up files whose terms their own source files give, each in its
    opening comment: the notice quotes, from Debian's source of the
    component, each file's copyright lines and the exception that lets
    them be linked into any program, and the component's licence is what
    those files say (TERMS: the words that name each licence and
    exception, as SPDX's ids). SOURCES gives, for each start-up object,
    the files it is built from, in which {sysdeps} stands for the CPU's
    folders (SYSDEPS: the longest CPU name that the target's CPU begins
    with), tried in order."""
    sources: tuple
    sysdeps: tuple
    terms: tuple


@dataclass(frozen=True)
class Creator:
    """Who made a component whose copyright file is not in Debian's
    machine-readable format: its name, and the address that the copyright
    file gives its source (which the notice step finds in the file)."""
    name: str
    url: str


@dataclass(frozen=True)
class Vulnerability:
    """A known fault of the component's version, in the code of the inputs
    MEMBERS (shell patterns): while Debian's changelog of its package does
    not name ID as fixed, a link that takes one of those inputs stops the
    build, and the bill of every other link states that the program is
    not affected, for the code is not in it."""
    id: str
    members: tuple
    code: str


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
    notice says that a copy need carry nothing of them, and quotes the
    words of the copyright file's paragraph of the source file PATH, which
    must say so."""
    path: str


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
    passed_on: str       # what its terms ask of a copy of the program: the
                         # sentence that the notice gives
    notice: object       # what a copy must carry of it: ExceptionOnly,
                         # LicenceParagraphs, FileParagraph, SourceNotice
                         # or PublicDomain; None for a component that is never
                         # part of the download
    run_time_only: bool = False  # it may only be loaded where the program
                         # runs, as a shared library, never linked into it:
                         # its terms would ask for its source to travel
    creator: object = None  # a Creator, where the copyright file cannot say
    vulnerabilities: tuple = ()  # Vulnerability: known faults of its code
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



# glibc's start-up objects, each from the files that csu/Makefile links
# into it; {sysdeps} is the CPU's folder of sysdeps/, where the CPU has its
# own start-up code, with the folders that the CPU's code falls back on.
GLIBC_START_UP_SOURCES = (
    ("crt1.o", ("{sysdeps}/start.S", "csu/abi-note.c", "csu/init.c", "csu/static-reloc.c")),
    ("Scrt1.o", ("{sysdeps}/start.S", "csu/abi-note.c", "csu/init.c")),
    ("rcrt1.o", ("{sysdeps}/start.S", "csu/abi-note.c", "csu/init.c")),
    ("crti.o", ("{sysdeps}/crti.S",)),
    ("crtn.o", ("{sysdeps}/crtn.S",)),
)
GLIBC_SYSDEPS = (
    ("x86_64", ("sysdeps/x86_64",)), ("aarch64", ("sysdeps/aarch64",)), ("arm", ("sysdeps/arm",)),
    ("i386", ("sysdeps/i386",)), ("i686", ("sysdeps/i386",)),
    ("powerpc64", ("sysdeps/powerpc/powerpc64",)), ("s390x", ("sysdeps/s390/s390-64",)),
    ("mips64", ("sysdeps/mips/mips64/n64", "sysdeps/mips")), ("mips", ("sysdeps/mips/mips32", "sysdeps/mips")),
    ("riscv64", ("sysdeps/riscv", "sysdeps/generic")),
)
# The words of glibc's files that name their terms, and SPDX's ids of them:
# the LGPL 2.1 or later, and the exception that lets a start-up file be
# linked into any program (SPDX's GCC-exception-2.0-note, which its note on
# modified versions follows in some of the files, and not in others).
GLIBC_TERMS = (
    ("LGPL-2.1-or-later", ("GNU Lesser General Public License as published by the Free Software "
                           "Foundation; either version 2.1 of the License, or (at your option) any later version",)),
    ("GCC-exception-2.0-note", ("In addition to the permissions in the GNU Lesser General Public License, "
                                "the Free Software Foundation gives you unlimited permission to link the "
                                "compiled version of this file with other programs",)),
)

COMPONENTS = (
    Component(
        name="GNU C Library start-up files",
        source="glibc",
        files=("*/crt1.o", "*/Scrt1.o", "*/rcrt1.o", "*/crti.o", "*/crtn.o"),
        licence="LGPL-2.1-or-later WITH GCC-exception-2.0-note",
        debian_licence="LGPL-2.1+ with GCC-2.0 exception",
        holders="Free Software Foundation, Inc.",
        passed_on="glibc's start-up files are under the LGPL 2.1 or later; those of their "
        "source files that say so, named below, with an exception that gives unlimited "
        "permission to link them into any program and to pass it on without any "
        "restriction from them.",
        notice=SourceExceptions(GLIBC_START_UP_SOURCES, GLIBC_SYSDEPS, GLIBC_TERMS),
        creator=Creator("The GNU C Library", "https://sourceware.org/git/glibc.git"),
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
        creator=Creator("The GNU C Library", "https://sourceware.org/git/glibc.git"),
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
        notice=PublicDomain("crt/crt1.c"),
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
        # Debian 12's musl 1.2.3 has no fix of it: the fault is in iconv's
        # EUC-KR decoder (src/locale/iconv.c), which altsum never calls.
        vulnerabilities=(Vulnerability("CVE-2025-26519", ("*/libc.a(iconv*.lo)", "*/libc.a(iconv*.o)"),
                                       "musl's iconv (src/locale/iconv.c, the member iconv.lo of libc.a)"),),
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
        notice=ExceptionOnly("the GCC Runtime Library Exception, version 3.1,", "GPL-3",
                             "GCC RUNTIME LIBRARY EXCEPTION", "2. No Weakening of GCC Copyleft.",
                             "GCC is Copyright"),
        creator=Creator("GCC, the GNU Compiler Collection", "ftp://gcc.gnu.org/pub/gcc/releases/"),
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


@dataclass(frozen=True)
class SystemLibrary:
    """Libraries of the system where the program runs that no Debian
    package holds: Windows' own, which the program's import table names.
    Each is a part of the bill, loaded where the program runs and no part
    of the download, under the terms of the system that it comes with."""
    files: tuple         # the names that the import table gives (shell patterns)
    creator: Creator
    licence: str         # as a LicenseRef, which SPDX's list has none for
    passed_on: str


SYSTEM_LIBRARIES = (
    SystemLibrary(
        files=("KERNEL32.dll", "msvcrt.dll"),
        creator=Creator("Microsoft Corporation", "https://www.microsoft.com/"),
        licence="LicenseRef-Microsoft-Windows",
        passed_on="KERNEL32.dll and msvcrt.dll are parts of Windows, no part of the download: "
        "the program loads them from the Windows where it runs.",
    ),
)
