# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The release as a whole: SHA256SUMS, which names exactly what the
release's builds pack, with the source archive; the modes in every
archive; the source archive, which is the commit and builds, inside
another repository, the clone's very manual page; lintian on every .deb;
GCC's build, fortified; and the provenance beside SHA256SUMS. (The rebuild
from the source archive is package.reproducible, tests/package.cmake.)"""
import os
import re
import stat
import subprocess
import tarfile
import tempfile
import unittest
import zipfile
from pathlib import Path

import linux_cpus
from package import comparisons, release
from package.release import DIST, MATRIX, TOP, facts, need, output


def expected_release():
    """The source archive and each download that the release's builds (those
    of the CPUs of the table, and Windows's) say they pack."""
    names = []
    for platform in [*linux_cpus.column("deb"), "windows"]:
        known = facts(platform)
        names += known["downloads"].split()
    return [f"{known['source_archive']}.tar.gz", *names]


class Sums(release.ReleaseTest):

    def test_list_exactly_the_release(self):
        comparisons.sums_list_exactly(DIST, expected_release())

    def test_every_download_has_its_check(self):
        comparisons.each_has_its_check(release.downloads(), f"{facts('windows')['source_archive']}.tar.gz")


class Modes(release.ReleaseTest):
    """Directories 0755, programs 0755 (in a download, every file in a bin
    folder), every other file 0644: nothing else, whatever the umask of
    whoever built them; the members of each .deb 0644. The source archive
    keeps the modes that git gives its files."""

    def test_every_archive(self):
        need(self, "dpkg-deb", "rpm", "ar")
        known = facts("windows")
        directory, program, file = (comparisons.symbolic_mode(known[f"{k}_mode"])
                                    for k in ("directory", "program", "file"))
        directory = "d" + directory[1:]
        wrong = []
        for name in release.downloads():
            path = DIST / name
            if name == f"{known['source_archive']}.tar.gz":
                with tarfile.open(path) as archive:
                    wrong += [f"{name}:{m.name} {m.mode:o}" for m in archive.getmembers()
                              if m.mode not in ((0o755 if m.isdir() else 0o644), 0o755)]
                continue
            for mode, member in self.modes(path):
                expected = (directory if mode.startswith("d") else
                            program if re.search(r"/bin/[^/]+$", member) else file)
                if mode != expected:
                    wrong.append(f"{name}:{member} {mode}")
            if name.endswith(".deb"):
                for line in output(["ar", "tv", path]).splitlines():
                    if line.split()[0] != "rw-r--r--":
                        wrong.append(f"{name}:{line.split()[-1]} {line.split()[0]} (a member of the .deb)")
        self.assertEqual(wrong, [], "unexpected modes")

    @staticmethod
    def modes(path):
        """Each file of a download and its mode, as ls shows it."""
        name = path.name
        if name.endswith(".deb"):
            return [(line.split()[0], line.split()[5]) for line in output(["dpkg-deb", "-c", path]).splitlines()]
        if name.endswith(".rpm"):
            return [(line.split()[0], line.split()[-1]) for line in output(["rpm", "-qlvp", path]).splitlines()]
        if name.endswith(".zip"):
            with zipfile.ZipFile(path) as archive:
                return [(stat.filemode(i.external_attr >> 16), i.filename) for i in archive.infolist()]
        if name.endswith(".tar.gz"):
            with tarfile.open(path) as archive:
                return [(stat.filemode(m.mode | (stat.S_IFDIR if m.isdir() else stat.S_IFREG)), m.name)
                        for m in archive.getmembers()]
        return []


class SourceArchive(release.ReleaseTest):
    """The commit's tracked files, byte for byte (but for the commit's time,
    which git archive writes into cmake/commit-time), under one folder.
    Unpacked inside another git repository, as distributions keep upstream
    sources, it builds as a clone does, and dates its manual page by its own
    commit, not the repository's: the page is the clone's, byte for byte."""

    def test_is_the_commit_and_builds_the_clones_page(self):
        need(self, "git", "cmake")
        name = facts("windows")["source_archive"]
        with tempfile.TemporaryDirectory(prefix="altsum-source-") as work:
            work = Path(work)
            committed = work / "committed"
            committed.mkdir()
            archive = subprocess.run(["git", "-C", TOP, "archive", f"--prefix={name}/", "HEAD"],
                                     capture_output=True, check=True).stdout
            subprocess.run(["tar", "-x", "-C", committed], input=archive, check=True)
            enclosing = work / "enclosing"
            date = "2001-02-03T12:00:00Z"
            release.run(["git", "init", "-q", enclosing])
            release.run(["git", "-C", enclosing, "-c", "user.name=packager", "-c", "user.email=packager@localhost",
                         "commit", "-q", "--allow-empty", f"--date={date}", "-m", "packaging"],
                        env=dict(os.environ, GIT_COMMITTER_DATE=date))
            release.run(["tar", "-xzf", DIST / f"{name}.tar.gz", "-C", enclosing])
            differ = release.run(["diff", "-rq", committed / name, enclosing / name], check=False)
            self.assertEqual(differ.returncode, 0, f"{name}.tar.gz is not the commit: {differ.stdout}")
            unpacked = enclosing / name
            self.assertFalse((unpacked / ".git").exists(), f"{name}.tar.gz holds a .git")
            environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
            built = release.run(["cmake", "--workflow", "--preset", "release"], cwd=unpacked,
                                env=environment, check=False)
            self.assertEqual(built.returncode, 0, f"the unpacked {name}.tar.gz does not build: "
                             f"{built.stdout[-3000:]}{built.stderr[-3000:]}")
            page = (unpacked / "build" / "release" / "altsum.1").read_bytes()
            clones = (TOP / "build" / "windows" / "altsum.1").read_bytes()
            self.assertEqual(page, clones, "the manual page built from the source archive, inside another "
                             "repository, beside the clone's")


class Lintian(release.ReleaseTest):
    """lintian, pedantic and with its informational tags, has nothing to say
    of any .deb. One run takes them all, in a third of the time of a run
    each; only when it finds something does a run each tell which package
    it is."""

    @staticmethod
    def lintian(*debs, fail_on=()):
        options = ["--fail-on", ",".join(fail_on)] if fail_on else []
        done = release.run(["lintian", "--pedantic", "-I", *options, *debs], check=False)
        said = [line for line in (done.stdout + done.stderr).splitlines()
                if line and not line.startswith("running with root privileges")]
        return done.returncode, said

    def test_has_nothing_to_say(self):
        need(self, "lintian")
        debs = sorted(DIST.glob("*.deb"))
        status, said = self.lintian(*debs, fail_on=("error", "warning", "info", "pedantic"))
        if status != 0 or said:
            each = [f"{deb.name}: {line}" for deb in debs for line in self.lintian(deb)[1]]
            self.fail("lintian has something to say of the packages:\n" + "\n".join(each or said))


class Fortify(unittest.TestCase):
    """GCC's build shows that _FORTIFY_SOURCE is given (see
    cmake/hardening.cmake on why Clang's has no fortified call)."""

    def test_gccs_build_calls_fortified_functions(self):
        need(self, "nm")
        program = MATRIX / "release-gcc" / "altsum"
        self.assertTrue(program.is_file(), "run cmake --workflow --preset test-all first")
        self.assertRegex(output(["nm", "-D", program]), r"__[a-z]*_chk@",
                         "no fortified call among the imports of GCC's build")


class Provenance(release.ReleaseTest):
    """The provenance beside SHA256SUMS has the shape of an in-toto
    Statement with a SLSA Provenance, its subjects are exactly SHA256SUMS's,
    its source the source archive, its time the commit's
    (tests/provenance_check.py)."""

    def test_follows_sha256sums(self):
        name = facts("windows")["source_archive"]
        commit_time = output(["git", "-C", TOP, "log", "-1", "--format=%ct"]).strip()
        done = release.run(["/usr/bin/python3", TOP / "tests" / "provenance_check.py",
                            DIST / f"{name}.intoto.jsonl", DIST / "SHA256SUMS", "--time", commit_time],
                           check=False)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
