# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Each static tarball of the release, a class for each CPU of the table:
its files and modes; its notice and bill of materials, which name musl at
this machine's musl-dev's version and nothing of glibc; its manual page,
clean for mandoc; and its program: stripped, a static PIE that needs no
interpreter nor library, with no relocation that musl leaves unapplied, no
RELRO, nothing of glibc or of musl's iconv, small, and the matrix's, byte
for byte."""
import re
import tarfile
import tempfile
import unittest
from pathlib import Path

import linux_cpus
from package import comparisons, release
from package.release import DIST, MATRIX, TOP, facts, need, output

# The program's own code is a few KB; musl's parts, some tens.
LARGEST = 150 * 1024


class TarballChecks:
    """The checks of the tarball of the CPU whose CMake processor is
    PROCESSOR."""
    processor = None

    @classmethod
    def setUpClass(cls):
        cls.row = linux_cpus.row("processor", cls.processor)
        cls.deb = cls.row["deb"]
        cls.facts = facts(cls.deb)
        cls.name = f"altsum-{cls.facts['version']}-{cls.processor}-linux"
        cls.download = DIST / f"{cls.name}.tar.gz"
        cls.work = tempfile.TemporaryDirectory(prefix=f"altsum-tarball-{cls.deb}-")
        cls.folder = Path(cls.work.name) / cls.name
        cls.program = cls.folder / "bin" / "altsum"
        cls.notice = cls.folder / "share" / "doc" / "altsum" / "NOTICE"
        cls.link_map = TOP / "build" / cls.deb / "static" / "altsum.map"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        release.the_release(self)
        need(self, "readelf")
        if not self.folder.exists():
            release.run(["tar", "-xzf", self.download, "-C", self.work.name])

    def members(self):
        with tarfile.open(self.download) as archive:
            return {m.name + ("/" if m.isdir() else ""): m for m in archive.getmembers()}

    def test_holds_its_files(self):
        n = self.name
        comparisons.same_listing(self.download, list(self.members()), [
            f"{n}/bin/", f"{n}/bin/altsum", f"{n}/share/", f"{n}/share/doc/", f"{n}/share/doc/altsum/",
            f"{n}/share/doc/altsum/LICENSE", f"{n}/share/doc/altsum/NOTICE", f"{n}/share/doc/altsum/README.md",
            f"{n}/share/man/", f"{n}/share/man/man1/", f"{n}/share/man/man1/altsum.1"])

    def test_program_mode(self):
        member = self.members().get(f"{self.name}/bin/altsum")
        comparisons.mode_is(f"the program in {self.download}",
                            comparisons.symbolic_mode(f"{member.mode:o}") if member else None,
                            self.facts["program_mode"])

    def test_notice_follows_the_link(self):
        need(self, "jsonschema", "debian.deb822")
        built = None
        if self.row["musl_from"] != "package":
            built = output(["sh", TOP / "cmake" / "musl-from-source.sh", self.row["musl"], self.row["triple"],
                            self.row["baseline"]]).strip()
        release.bom_check(self.download, self.notice, self.link_map, self.program, built)
        comparisons.notice_for_a_copy(self.download, self.notice)

    def test_notice_names_musl_alone(self):
        """musl at the version of this machine's own musl-dev
        (cmake/musl.cmake), whichever CPU."""
        native = output(["dpkg", "--print-architecture"]).strip()
        musl = output(["dpkg-query", "-W", "-f=${source:Version}", f"musl-dev:{native}"])
        comparisons.names_musl_alone(self.download, self.notice, musl)

    def test_links_no_iconv(self):
        comparisons.links_no_iconv(self.link_map)

    def test_manual_page(self):
        need(self, "mandoc")
        page = self.folder / "share" / "man" / "man1" / "altsum.1"
        done = release.run(["mandoc", "-T", "lint", page], check=False)
        self.assertEqual(done.returncode, 0, f"mandoc finds faults in the manual page of {self.download}: "
                         f"{done.stdout}{done.stderr}")

    def test_program_is_a_static_pie(self):
        need(self, "file")
        interpreter = re.findall(r"Requesting program interpreter: [^]]*", output(["readelf", "-lW", self.program]))
        if interpreter:
            self.fail(f"{self.program} has a program interpreter: {interpreter}")
        needed = re.findall(r"\(NEEDED\).*", output(["readelf", "-dW", self.program]))
        if needed:
            self.fail(f"{self.program} needs a shared library: {needed}")
        kind = output(["file", "-b", self.program])
        self.assertIn("static-pie linked", kind, f"{self.program} is not a static PIE")
        comparisons.no_symbol_relocations(self.program)
        comparisons.no_relro(self.program)

    def test_program_is_small_stripped_and_without_glibc(self):
        need(self, "strings")
        comparisons.stripped(self.program)
        glibc = [s for s in output(["strings", "-a", self.program]).splitlines() if re.search("glibc", s, re.I)]
        self.assertEqual(glibc, [], f"{self.program} holds glibc's name")
        size = self.program.stat().st_size
        self.assertLessEqual(size, LARGEST, f"{self.program} has {size} bytes: what has its link taken in?")

    def test_program_is_the_tested_one(self):
        comparisons.same_as_tested(self.program, MATRIX / self.deb / "static" / "altsum")


for processor in linux_cpus.column("processor"):
    globals()[f"Tarball_{processor}"] = type(f"Tarball_{processor}", (TarballChecks, unittest.TestCase),
                                             {"processor": processor})

if __name__ == "__main__":
    unittest.main()
