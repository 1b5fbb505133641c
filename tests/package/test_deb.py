# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Each .deb of the release, a class for each CPU of the table of Linux
CPUs: its files and their modes, its program (hardened as Debian's own
tools would build it, stripped, and the matrix's, byte for byte), its
notice and bill of materials against the program's link, its lintian
overrides, its fields, its manual page, and the oldest glibc that it asks
for, which the README must promise."""
import datetime
import email.utils
import gzip
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import hardening
import linux_cpus
from package import comparisons, release
from package.release import DIST, MATRIX, TOP, facts, need, output

LISTING = [
    "./", "./usr/", "./usr/bin/", "./usr/bin/altsum", "./usr/share/", "./usr/share/doc/",
    "./usr/share/doc/altsum/", "./usr/share/doc/altsum/README.md", "./usr/share/doc/altsum/changelog.gz",
    "./usr/share/doc/altsum/copyright", "./usr/share/lintian/", "./usr/share/lintian/overrides/",
    "./usr/share/lintian/overrides/altsum", "./usr/share/man/", "./usr/share/man/man1/",
    "./usr/share/man/man1/altsum.1.gz",
]


class DebChecks:
    """The checks of the .deb of the CPU whose Debian name is DEB."""
    deb = None

    @classmethod
    def setUpClass(cls):
        cls.row = linux_cpus.row("deb", cls.deb)
        cls.facts = facts(cls.deb)
        cls.package = DIST / f"altsum_{cls.facts['version']}_{cls.deb}.deb"
        cls.work = tempfile.TemporaryDirectory(prefix=f"altsum-deb-{cls.deb}-")
        cls.unpacked = Path(cls.work.name)
        cls.program = cls.unpacked / "usr" / "bin" / "altsum"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        release.the_release(self)
        need(self, "dpkg-deb", "readelf")
        if not self.program.exists():
            release.run(["dpkg-deb", "-x", self.package, self.unpacked])

    def members(self):
        """The .deb's listing: each member's name and its mode."""
        lines = output(["dpkg-deb", "-c", self.package]).splitlines()
        return {line.split()[5]: line.split()[0] for line in lines}

    def field(self, name):
        return output(["dpkg-deb", "-f", self.package, name]).strip()

    def test_holds_its_files(self):
        comparisons.same_listing(self.package, list(self.members()), LISTING)

    def test_program_mode(self):
        comparisons.mode_is(f"the program in {self.package}", self.members().get("./usr/bin/altsum"),
                            self.facts["program_mode"])

    def test_program_is_hardened(self):
        need(self, "dpkg-buildflags")
        problems = hardening.hardened_program(str(self.program), self.deb, self.row["triple"],
                                              self.row["protection"])
        self.assertEqual(problems, [])

    def test_sources_were_compiled_hardened(self):
        need(self, "dpkg-buildflags")
        problems = hardening.compile_flags(str(TOP / "build" / self.deb), self.deb,
                                           self.row["triple"], self.row["protection"])
        self.assertEqual(problems, [])

    def test_program_is_stripped(self):
        comparisons.stripped(self.program)

    def test_notice_follows_the_link(self):
        need(self, "jsonschema", "debian.deb822")
        copyright = self.unpacked / "usr" / "share" / "doc" / "altsum" / "copyright"
        release.bom_check(self.package, copyright, TOP / "build" / self.deb / "altsum.map", self.program)
        comparisons.notice_for_a_copy(self.package, copyright)

    def test_overrides_are_limited(self):
        overrides = self.unpacked / "usr" / "share" / "lintian" / "overrides" / "altsum"
        comparisons.overrides_limited(self.package, overrides.read_text(encoding="utf-8"), self.members())

    def test_readme_promises_the_glibc_it_depends_on(self):
        glibc = comparisons.glibc_of_depends(self.package, self.field("Depends"))
        comparisons.readme_promises(TOP / "README.md", self.package, glibc)

    def test_fields(self):
        self.assertEqual(self.field("Maintainer"), self.facts["maintainer"], f"{self.package}'s Maintainer")
        comparisons.no_placeholder(self.package, output(["dpkg-deb", "-f", self.package]),
                                   self.facts["maintainer"])

    def test_manual_page_names_the_version(self):
        """man-db heads or foots the page with the program's name and
        version."""
        need(self, "man")
        page = subprocess.run(["man", "-l", self.unpacked / "usr/share/man/man1/altsum.1.gz"],
                              capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80"))
        if f"altsum {self.facts['version']}" not in page.stdout:
            self.fail(f"the manual page of {self.package} does not name altsum {self.facts['version']}")

    def test_changelog_is_made_from_the_release_notes(self):
        """Its changelog opens with the version's entry, by the maintainer,
        on the day of NEWS.md's first entry, with its changes."""
        need(self, "dpkg-parsechangelog")
        with tempfile.TemporaryDirectory() as work:
            changelog = Path(work) / "changelog"
            compressed = self.unpacked / "usr" / "share" / "doc" / "altsum" / "changelog.gz"
            changelog.write_bytes(gzip.decompress(compressed.read_bytes()))
            fields = {name: output(["dpkg-parsechangelog", "-l", changelog, "-S", name]).strip()
                      for name in ("Version", "Maintainer", "Date", "Changes")}
        _, day = comparisons.first_release_notes(TOP / "NEWS.md")
        dated = email.utils.parsedate_to_datetime(fields["Date"]).astimezone(datetime.timezone.utc).date()
        self.assertEqual((fields["Version"], fields["Maintainer"], dated),
                         (self.facts["version"], self.facts["maintainer"], day),
                         f"{self.package}'s changelog: its version, maintainer and day")
        notes = (TOP / "NEWS.md").read_text(encoding="utf-8").split("\n## ")[1]
        changes = " ".join(fields["Changes"].split())
        for item in notes.split("\n- ")[1:]:
            self.assertIn(" ".join(item.split()), changes, f"{self.package}'s changelog lacks a change of NEWS.md")

    def test_program_is_the_tested_one(self):
        comparisons.same_as_tested(self.program, MATRIX / self.deb / "altsum")


for deb in linux_cpus.column("deb"):
    globals()[f"Deb_{deb}"] = type(f"Deb_{deb}", (DebChecks, unittest.TestCase), {"deb": deb})

if __name__ == "__main__":
    unittest.main()
