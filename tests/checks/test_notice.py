# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards the notice step (packaging/notice.py) and the parts' terms
(packaging/components.py): on small link maps of files of this machine's
own packages, what each notice, copyright file and bill of materials says,
and above all where the step must stop, saying why."""
import dataclasses
import json
import os
import re
import unittest

from checks.fixtures import TOP, Fixtures, owned, write_map

import bom_check
import components
import notice
import tools

MUSL_MEMCPY_NOTICE = """/*
 * Copyright (C) 2008 A Fixture Holder
 * All rights reserved.
 *
 * Redistribution, in the fixture's own words.
 *  * Its second condition, indented.
 */

/* what the code does */
"""


def fixture_musl_source(folder):
    """A small tree as Debian's source of musl lays out the files of a
    link's members, the ARM memcpy with a notice of its own words."""
    files = {"arch/arm/bits/.keep": "", "arch/aarch64/bits/.keep": "",
             "src/stdio/printf.c": "", "src/string/strlen.c": "", "src/string/memcpy.c": "",
             "src/string/aarch64/memcpy.S": "", "src/string/arm/memcpy.S": MUSL_MEMCPY_NOTICE,
             "src/regex/regcomp.c": "", "src/malloc/mallocng/malloc.c": "", "crt/arm/crti.s": "",
             "src/locale/iconv.c": ""}
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        with open(os.path.join(folder, path), "w", encoding="utf-8") as file:
            file.write(text)
    return folder


def one_line(text):
    return " ".join(text.split())


class NoticeOfALink(Fixtures):
    """A link that took a start-up object, archive members of libgcc and a
    shared library that --as-needed kept."""

    def test_text_notice_names_each_part_with_what_the_link_took(self):
        self.linked_map("linked")
        self.notice("linked", "text")
        text = self.read("linked", "NOTICE")
        for line in (r"Redistributing", r".*must carry", r"GNU C Library start-up files [0-9].*",
                     r"  licence:  LGPL-2\.1-or-later WITH GCC-exception-2\.0-note",
                     r"  linked:   crti\.o", r"GNU C Library [0-9].*",
                     r"  run time: libc\.so\.6, loaded where the program runs.*", r"libgcc [0-9].*",
                     r"  licence:  GPL-3\.0-or-later WITH GCC-exception-3\.1",
                     r"  linked:   libgcc\.a: cpuinfo\.o"):
            with self.subTest(line=line):
                self.assertRegex(text, re.compile(f"^{line}$", re.MULTILINE))
        self.assertIn("GCC Runtime Library Exception, version 3.1", text)
        self.assertIn("Eligible Compilation Process", one_line(text))
        # The exception whole, as Debian's copyright file of libgcc has it:
        # from its heading to the end of its last section.
        with open("/usr/share/doc/libgcc-12-dev/copyright", encoding="utf-8") as file:
            lines = file.read().splitlines()
        start = lines.index("GCC RUNTIME LIBRARY EXCEPTION")
        last = next(n for n in range(start, len(lines)) if lines[n].startswith("2. No Weakening"))
        end = next(n for n in range(last + 2, len(lines)) if not lines[n].strip())
        self.assertIn(one_line("\n".join(lines[start:end])), one_line(text), "the exception, whole")
        self.assertNotIn("/usr/share/", text, "a NOTICE travels beyond Debian")
        self.assertEqual(self.read("linked", "licence"), "MIT AND LGPL-2.1-or-later WITH "
                         "GCC-exception-2.0-note AND GPL-3.0-or-later WITH GCC-exception-3.1\n")

    def test_text_notice_says_altsums_licence_is_in_LICENSE(self):
        self.linked_map("linked")
        self.notice("linked", "text")
        self.assertIn("altsum's own code is under the MIT licence, which asks that its copyright notice "
                      "and permission notice, in LICENSE, travel with a copy.",
                      one_line(self.read("linked", "NOTICE")))

    def test_a_start_up_file_with_no_exception_asks_for_the_sources(self):
        """crt1.o holds csu/init.c, under the LGPL with no exception: the
        notice says what its section 6 asks, and names both sources; a link
        without such a file asks for no source."""
        self.linked_map("crti_only")
        scrt1 = owned(self, f"libc6-dev:{self.arch}", "Scrt1.o")
        crti = owned(self, f"libc6-dev:{self.arch}", "crti.o")
        write_map(os.path.join(self.work, "scrt1.map"), self.build, (), (), [scrt1, crti])
        for name, asked in (("crti_only", False), ("scrt1", True)):
            with self.subTest(name):
                self.notice(name, "text")
                said = one_line(self.read(name, "NOTICE"))
                redistributing = said[:said.index("Components")]
                if asked:
                    self.assertRegex(redistributing, r"csu/init\.c, of the GNU C Library start-up files, is under "
                                     r"the LGPL-2\.1-or-later with no exception: its section 6 asks .*"
                                     r"altsum-1\.0\.tar\.gz, and the library's, Debian's source package "
                                     r"glibc [0-9]")
                    self.assertNotIn("need carry no source", redistributing)
                    for words, path in (("(Older words of the fixture.)", "csu/abi-note.c"),
                                        ("(The fixture's own words.)", "start.S")):
                        quoted = said[:said.index(words)]
                        self.assertRegex(quoted[quoted.rindex("The exception, in the words of"):],
                                         f"^The exception, in the words of [^:]*{re.escape(path)}[^:]*: ",
                                         "each wording of the exception quoted with the files that give it")
                else:
                    self.assertIn("It need carry no source code", redistributing)
                    self.assertNotIn("section 6", redistributing)

    def test_debian_copyright_file(self):
        from debian.copyright import Copyright
        self.linked_map("linked")
        self.notice("linked", "debian")
        text = self.read("linked", "copyright")
        for line in (r"Files: usr/bin/altsum",
                     r"License: Expat and LGPL-2\.1\+ with GCC-2\.0 exception and GPL-3\+ with GCC-3\.1 "
                     r"exception",
                     r"License: GPL-3\+ with GCC-3\.1 exception", r".*/usr/share/common-licenses/GPL-3\.",
                     r".*/usr/share/common-licenses/LGPL-2\.1\."):
            with self.subTest(line=line):
                self.assertRegex(text, re.compile(f"^{line}$", re.MULTILINE))
        self.assertIn("permission notice, below, travel with a copy", one_line(text))
        with open(os.path.join(self.work, "linked.cdx.json"), encoding="utf-8") as file:
            self.assertEqual(bom_check.notice_problems(json.load(file), os.path.join(self.work, "linked", "copyright")),
                             [], "the bill names what the copyright file's Components name")
        parsed = Copyright(text.splitlines(True), strict=True)
        program = parsed.find_files_paragraph("usr/bin/altsum")
        holders = [line.strip() for line in program.copyright.splitlines()]
        for part, years in (("GNU C Library start-up files", "2001-2022 "), ("libgcc", "1986, 1987, ")):
            with self.subTest(holders_of=part):
                component = next(c for c in components.COMPONENTS if c.name == part)
                self.assertTrue(any(h.startswith(years) and h.endswith(component.holders) for h in holders),
                                f"{part}'s copyright line, with the years of its source, among {holders}")

    def test_bill_of_the_program(self):
        self.linked_map("linked")
        self.notice("linked", "text", program="/bin/true")
        with open(os.path.join(self.work, "linked.cdx.json"), encoding="utf-8") as file:
            bom = json.load(file)
        metadata = bom["metadata"]
        self.assertEqual(metadata["timestamp"], "2023-11-14T22:13:20Z")
        self.assertEqual(metadata["authors"], [{"name": "Fixture Maintainers", "email": "fixture@example.org"}])
        self.assertEqual(metadata["component"]["supplier"], {"name": "the altsum authors"})
        self.assertEqual(metadata["component"]["purl"], "pkg:generic/altsum@1.0")
        self.assertNotIn("externalReferences", metadata["component"],
                         "the bill of a program names no download before the download is made")


class TheLinkStops(Fixtures):
    """An input that no component claims, or one whose terms would ask that
    its source ship, stops the notice step, naming it."""

    def test_unclaimed_and_run_time_only_inputs(self):
        gtest = owned(self, f"libgtest-dev:{self.arch}", "libgtest.a")
        nonshared = owned(self, f"libc6-dev:{self.arch}", "libc_nonshared.a")
        start_up = owned(self, f"libc6-dev:{self.arch}", "crti.o")
        for name, members, reason in (
                ("unclaimed", [f"{gtest}(gtest-all.cc.o)"],
                 r"libgtest\.a\(gtest-all\.cc\.o\): from Debian's libgtest-dev"),
                ("glibc", [f"{nonshared}(atexit.oS)"],
                 r"atexit\.oS.* of GNU C Library, whose terms would ask that its source ship")):
            with self.subTest(name):
                write_map(os.path.join(self.work, f"{name}.map"), self.build, members, (), [start_up])
                self.assertRegex(self.notice(name, "text", status=1).stderr, reason)


class MuslNotice(Fixtures):
    """musl's parts, each under the terms that Debian's copyright file gives
    the source file of each member, from Debian's source of musl."""

    def setUp(self):
        super().setUp()
        self.libc = owned(self, "musl-dev:armhf", "libc.a")
        self.source = fixture_musl_source(os.path.join(self.work, "musl-source"))

    def musl_notice(self, name, members, status=0):
        write_map(os.path.join(self.work, f"{name}.map"), self.build,
                  [f"{self.libc}({m})" for m in members], (), [self.libc])
        return self.notice(name, "text", "--source", f"musl={self.source}",
                           "--target", "arm-linux-musleabihf", status=status)

    def test_memcpy_for_arm_apart_in_its_own_words(self):
        self.musl_notice("musl", ["printf.lo", "memcpy.lo", "strlen.lo", "malloc.lo"])
        text = self.read("musl", "NOTICE")
        for line in (r"musl [0-9].*", r"  licence:  MIT", r"musl's memcpy for ARM [0-9].*",
                     r"  licence:  BSD-2-Clause", r"  linked:   libc\.a: memcpy\.lo", r"Copyright .*Rich Felker.*",
                     r"Permission is hereby granted, free of charge.*",
                     r"Copyright \(C\) 2008 A Fixture Holder\nAll rights reserved\.\n\n"
                     r"Redistribution, in the fixture's own words\.\n \* Its second condition, indented\."):
            with self.subTest(line=line):
                self.assertRegex(text, re.compile(f"^{line}$", re.MULTILINE))
        self.assertNotIn("what the code does", text)
        self.assertNotIn("2. Redistributions in binary form", text, "Debian's words, not the file's")
        self.assertEqual(self.read("musl", "licence"), "MIT AND BSD-2-Clause\n")
        with open(os.path.join(self.work, "musl.cdx.json"), encoding="utf-8") as file:
            self.assertEqual(bom_check.notice_problems(json.load(file), os.path.join(self.work, "musl", "NOTICE")),
                             [], "the bill names what the notice names")

    def test_iconv_stops_the_notice_and_its_absence_is_stated(self):
        stopped = self.musl_notice("iconv", ["printf.lo", "iconv.lo"], status=1).stderr
        self.assertIn("the link took libc.a(iconv.lo) of musl ", stopped)
        self.assertIn("whose fault CVE-2025-26519 Debian's changelog does not name as fixed", stopped)
        self.musl_notice("musl", ["printf.lo", "strlen.lo"])
        with open(os.path.join(self.work, "musl.cdx.json"), encoding="utf-8") as file:
            bom = json.load(file)
        statement = bom["vulnerabilities"][0]
        musl = next(c for c in bom["components"] if c["name"] == "musl")
        self.assertEqual((statement["id"], statement["analysis"]["state"], statement["analysis"]["justification"],
                          statement["affects"]), ("CVE-2025-26519", "not_affected", "code_not_present",
                                                  [{"ref": musl["bom-ref"]}]))
        self.assertIn("iconv.lo", statement["analysis"]["detail"])
        self.assertEqual(bom_check.vulnerability_problems(bom, self.read("musl.map")), [])
        taken = self.read("musl.map").replace(f"{self.libc}(strlen.lo)", f"{self.libc}(iconv.lo)")
        found = bom_check.vulnerability_problems(bom, taken)
        self.assertEqual(len(found), 1, found)
        self.assertIn("not affected by CVE-2025-26519, whose code is not in it, but the link took", found[0])

    def test_a_member_under_other_terms_stops_the_notice(self):
        stopped = self.musl_notice("regex", ["printf.lo", "regcomp.lo"], status=1).stderr
        self.assertIn('regcomp.lo), from src/regex/regcomp.c, is under BSD-2-clause, not musl\'s MIT', stopped)
        self.assertIn('paragraph "Files: src/regex/reg* src/regex/tre*", License: BSD-2-clause', stopped)

    def test_a_member_without_a_source_file_stops_the_notice(self):
        stopped = self.musl_notice("nowhere", ["printf.lo", "fwrite.lo"], status=1).stderr
        self.assertIn("libc.a(fwrite.lo) of musl: no source file of it in", stopped)

    def test_without_musls_source_the_notice_stops(self):
        write_map(os.path.join(self.work, "bare.map"), self.build, [f"{self.libc}(printf.lo)"], (), [self.libc])
        stopped = self.notice("bare", "text", status=1).stderr
        self.assertIn("which the notice step was not given (--source musl=DIR)", stopped)


class MinGWNotice(Fixtures):
    """MinGW-w64's start-up code, from its crt folder, and its helpers, from
    its misc folder, in the public domain and named member by member, apart
    from its other run-time code."""

    def setUp(self):
        super().setUp()
        self.crt2 = owned(self, "mingw-w64-x86-64-dev", "crt2.o")
        lib = os.path.dirname(self.crt2)
        write_map(os.path.join(self.work, "mingw.map"), self.build,
                  [f"{lib}/libmingw32.a(lib64_libmingw32_a-gccmain.o)",
                   f"{lib}/libmingwex.a(lib64_libmingwex_a-mingw_matherr.o)",
                   f"{lib}/libmsvcrt.a(lib64_libmsvcrt_common_a-acrt_iob_func.o)"], (), [self.crt2])

    def test_public_domain_members_named(self):
        self.notice("mingw", "text")
        text = self.read("mingw", "NOTICE")
        for line in (r"MinGW-w64 start-up code [0-9].*", r"  licence:  LicenseRef-public-domain",
                     r"  linked:   crt2\.o; libmingw32\.a: lib64_libmingw32_a-gccmain\.o",
                     r"MinGW-w64 helpers [0-9].*",
                     r"  linked:   libmingwex\.a: lib64_libmingwex_a-mingw_matherr\.o",
                     r"MinGW-w64 runtime [0-9].*", r"  licence:  ZPL-2\.1",
                     r"  linked:   libmsvcrt\.a: lib64_libmsvcrt_common_a-acrt_iob_func\.o",
                     r"This file has no copyright assigned and is placed in the Public\nDomain\."):
            with self.subTest(line=line):
                self.assertRegex(text, re.compile(f"^{line}$", re.MULTILINE))
        self.assertEqual(self.read("mingw", "licence"), "MIT AND LicenseRef-public-domain AND ZPL-2.1\n")
        self.assertNotIn("/usr/share/", text, "a NOTICE travels beyond Debian")

    def test_a_claim_that_its_copyright_file_denies_stops_the_notice(self):
        start_up = next(c for c in components.COMPONENTS if c.name == "MinGW-w64 start-up code")
        claimed = dataclasses.replace(start_up, notice=components.PublicDomain("mingw-w64-crt/stdio/acrt_iob_func.c"))
        copyright = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
        origin = notice.Origin("mingw-w64-x86-64-dev", "all", "10.0.0-3", "mingw-w64", "10.0.0-3", "", copyright)
        with self.assertRaises(notice.Failure) as stopped:
            notice.notice_text(notice.Linked(claimed, "10.0.0-3", origin, ()))
        self.assertEqual(str(stopped.exception), f"MinGW-w64 start-up code is claimed to be in the public domain, "
                         f"but {copyright} gives ZPL-2.1 for mingw-w64-crt/stdio/acrt_iob_func.c")


class ClaimedBy(unittest.TestCase):
    """Which component claims an input, at which version: by the source of
    its package, or, for a cross toolchain's, by its Built-Using."""

    def setUp(self):
        tools.need(self, "debian.deb822")

    def test_claims(self):
        cross_libc = dict(package="libc6-dev-armhf-cross", architecture="all", version="2.36-8cross1",
                          source="cross-toolchain-base", source_version="66",
                          built_using="binutils (= 2.40-2), linux (= 6.1.4-1), gcc-12 (= 12.2.0-14), "
                                      "glibc (= 2.36-8)")
        cross_libgcc = dict(package="libgcc-12-dev-armhf-cross", architecture="all",
                            version="12.2.0-14cross1", source="gcc-12-cross", source_version="15",
                            built_using="gcc-12 (= 12.2.0-14)")
        native_libc = dict(package="libc6-dev", architecture="amd64", version="2.36-9", source="glibc",
                           source_version="2.36-9", built_using="")
        for name, origin, component, version in (
                ("/usr/arm-linux-gnueabihf/lib/crti.o", cross_libc, "GNU C Library start-up files", "2.36-8"),
                ("/usr/arm-linux-gnueabihf/lib/crtn.o", cross_libc, "GNU C Library start-up files", "2.36-8"),
                ("/usr/lib/gcc-cross/arm-linux-gnueabihf/12/libgcc.a(_udivsi3.o)", cross_libgcc, "libgcc",
                 "12.2.0-14"),
                ("/usr/lib/gcc-cross/arm-linux-gnueabihf/12/crtbegin.o", cross_libgcc, "libgcc", "12.2.0-14"),
                ("/usr/lib/x86_64-linux-gnu/crti.o", native_libc, "GNU C Library start-up files", "2.36-9"),
                ("/usr/lib/x86_64-linux-gnu/libc_nonshared.a(atexit.oS)", native_libc, "GNU C Library",
                 "2.36-9")):
            with self.subTest(name):
                claimed, claimed_version = notice.claimed_by(name, notice.Origin(copyright="", **origin))
                self.assertEqual((claimed.name, claimed_version), (component, version))


class Terms(unittest.TestCase):
    """What components.py says of each part's terms agrees with SPDX's list
    and with the licence texts that Debian systems have."""

    def test_each_spdx_id_is_in_spdxs_list(self):
        with open(os.path.join(TOP, "tests", "cyclonedx", "spdx.schema.json"), encoding="utf-8") as file:
            known = set(json.load(file)["enum"])
        for component in components.COMPONENTS:
            for word in re.split(r"\s+(?:AND|OR|WITH)\s+|[()]", component.licence):
                if word and not word.startswith("LicenseRef-"):
                    with self.subTest(component=component.name, id=word):
                        self.assertTrue(word in known, f"{word} is no id of SPDX's list")

    def test_common_licence_is_the_licences_own_version(self):
        for component in components.COMPONENTS:
            if isinstance(component.notice, components.ExceptionOnly):
                with self.subTest(component.name):
                    licence = re.sub(r"-(or-later|only)$", "", component.licence.split()[0])
                    self.assertEqual(licence.replace(".0", ""), component.notice.common_licence.replace(".0", ""))
                    self.assertTrue(os.path.isfile(f"/usr/share/common-licenses/{component.notice.common_licence}"))


class CopyrightParagraphs(Fixtures):
    """A notice quotes the holders of the component's own files, never those
    of Debian's packaging of it."""

    def test_debian_packaging_holders_left_out(self):
        path = os.path.join(self.work, "copyright")
        with open(path, "w", encoding="utf-8") as file:
            file.write("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                       "Files: *\nCopyright: 2005 Upstream Holder\nLicense: MIT\n\n"
                       "Files: debian/*\nCopyright: 2013 Packaging Holder\nLicense: MIT\n\n"
                       "Files: src/other/*\nCopyright: 2011 Other Holder\nLicense: MIT\n\n"
                       "License: MIT\n The licence's text.\n")
        musl = next(c for c in components.COMPONENTS if c.name == "musl")
        origin = notice.Origin("musl-dev", "armhf", "1.2.3-1", "musl", "1.2.3-1", "", path)
        lines = notice.notice_text(notice.Linked(musl, "1.2.3-1", origin, ()))
        self.assertEqual(lines, ["Copyright 2005 Upstream Holder", "Copyright 2011 Other Holder", "",
                                 "The licence's text."])


if __name__ == "__main__":
    unittest.main()
