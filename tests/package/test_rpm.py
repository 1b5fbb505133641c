# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Each RPM of the release, a class for each CPU of the table that names
an RPM architecture: the glibc it requires (the .deb's, from
dpkg-shlibdeps), its files, modes and licence files, its fields (build
host, licence, version, changelog, packager), rpmlint; and, as root, rpm
itself installing it into an empty root, verifying it, and erasing it
without a trace, its program being the matrix's."""
import os
import re
import shutil
import tempfile
import unittest
from pathlib import Path

import linux_cpus
from package import comparisons, release
from package.release import DIST, MATRIX, TOP, Fault, facts, need, output

LISTING = [
    "/usr/bin/altsum", "/usr/share/doc/altsum", "/usr/share/doc/altsum/LICENSE",
    "/usr/share/doc/altsum/NOTICE", "/usr/share/doc/altsum/README.md", "/usr/share/man/man1/altsum.1.gz",
]
# Installs that leave documents out (rpm --excludedocs, dnf's
# tsflags=nodocs) keep the files that the RPM marks as licences.
LICENCE_FILES = ["/usr/share/doc/altsum/LICENSE", "/usr/share/doc/altsum/NOTICE"]


class RpmChecks:
    """The checks of the RPM of the CPU whose RPM architecture is ARCH."""
    arch = None

    @classmethod
    def setUpClass(cls):
        cls.row = linux_cpus.row("rpm", cls.arch)
        cls.deb = cls.row["deb"]
        cls.facts = facts(cls.deb)
        cls.package = DIST / f"altsum-{cls.facts['version']}-1.{cls.arch}.rpm"

    def setUp(self):
        release.the_release(self)
        need(self, "rpm")

    def query(self, *options):
        return output(["rpm", "-qp", *options, self.package])

    def tag(self, name):
        return self.query("--qf", f"%{{{name}}}")

    def test_requires_the_glibc_of_the_deb(self):
        need(self, "dpkg-deb")
        deb = DIST / f"altsum_{self.facts['version']}_{self.deb}.deb"
        glibc = comparisons.glibc_of_depends(deb, output(["dpkg-deb", "-f", deb, "Depends"]).strip())
        newest = comparisons.newest_glibc_required(self.query("--requires"))
        self.assertEqual(newest, glibc, f"the newest glibc that {self.package} requires, beside "
                         f"{deb.name}'s Depends")

    def test_holds_its_files(self):
        comparisons.same_listing(self.package, self.query("-l").split(), LISTING)
        comparisons.same_listing(f"the licence files of {self.package}", self.query("--licensefiles").split(),
                                 LICENCE_FILES)

    def test_program_mode(self):
        modes = {line.split()[-1]: line.split()[0] for line in self.query("-lv").splitlines()}
        comparisons.mode_is(f"the program in {self.package}", modes.get("/usr/bin/altsum"),
                            self.facts["program_mode"])

    def test_fields(self):
        self.assertEqual(self.tag("BUILDHOST"), "reproducible",
                         f"{self.package}'s BUILDHOST, which must be the same everywhere")
        version_release = self.tag("VERSION") + "-" + self.tag("RELEASE")
        self.assertEqual(self.tag("VERSION"), self.facts["version"], f"{self.package}'s version")
        _, day = comparisons.first_release_notes(TOP / "NEWS.md")
        self.assertRegex(self.query("--changelog"),
                         re.compile(rf"^\* {day.strftime('%a %b %d %Y')} {re.escape(self.facts['maintainer'])} - "
                                    rf"{re.escape(version_release)}$", re.MULTILINE),
                         f"{self.package} has no %changelog entry for {version_release} by {self.facts['maintainer']} "
                         f"on {day}, NEWS.md's")
        self.assertEqual(self.tag("PACKAGER"), self.facts["maintainer"], f"{self.package}'s Packager")
        comparisons.no_placeholder(self.package, self.query("-i"), self.facts["maintainer"])

    def test_licence_is_the_programs(self):
        """The licences of the program's link, as the build's notice step
        gives them (build/CPU/notices/rpm/licence), whole."""
        expected = (TOP / "build" / self.deb / "notices" / "rpm" / "licence").read_text().strip()
        comparisons.licence_is(self.package, self.tag("LICENSE"), expected)

    def test_rpmlint(self):
        need(self, "rpmlint")
        done = release.run(["rpmlint", "-c", TOP / "packaging/rpm/rpmlint.toml", self.package], check=False)
        self.assertTrue(done.returncode == 0 and " 0 errors, 0 warnings" in done.stdout,
                        f"rpmlint found problems: {done.stdout}{done.stderr}")

    def test_installs_verifies_and_erases(self):
        """Installed by rpm itself into an empty root (the C library it needs
        is not there, hence --nodeps): only root may."""
        if os.geteuid() != 0:
            self.skipTest("rpm installs into a root only as root: run the packaging check as root")
        need(self, "cpio", "readelf")
        with tempfile.TemporaryDirectory(prefix=f"altsum-rpm-{self.arch}-") as work:
            root = Path(work) / "root"
            root.mkdir()

            def in_root(*args):
                done = release.run(["rpm", "--root", root, *args], check=False)
                if done.returncode != 0:
                    raise Fault(f"rpm --root {root} {' '.join(map(str, args))}: {done.stdout}{done.stderr}")

            in_root("--initdb")
            in_root("-i", "--nodeps", "--ignorearch", self.package)
            program = root / "usr" / "bin" / "altsum"
            self.assertTrue(os.access(program, os.X_OK), f"rpm did not install {self.package}")
            in_root("-V", "--nodeps", "altsum")
            comparisons.stripped(program)
            kept = Path(work) / "program"
            shutil.copy(program, kept)
            need(self, "jsonschema", "debian.deb822")
            release.bom_check(self.package, root / "usr/share/doc/altsum/NOTICE",
                              TOP / "build" / self.deb / "altsum.map", program)
            comparisons.notice_for_a_copy(self.package, root / "usr/share/doc/altsum/NOTICE")
            in_root("-e", "--nodeps", "altsum")
            left = sorted(str(p.relative_to(root)) for p in root.rglob("*")
                          if not p.is_dir() and not str(p.relative_to(root)).startswith(("root/.rpmdb/", "var/lib/rpm/")))
            self.assertEqual(left, [], f"erasing {self.package} left files")
            comparisons.same_as_tested(kept, MATRIX / self.deb / "altsum")


for arch in filter(None, linux_cpus.column("rpm")):
    globals()[f"Rpm_{arch}"] = type(f"Rpm_{arch}", (RpmChecks, unittest.TestCase), {"arch": arch})

if __name__ == "__main__":
    unittest.main()
