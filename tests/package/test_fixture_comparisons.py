# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The packaging check's comparisons on small fixtures, each in a folder of
its own: each passes where the two sides agree, and fails, saying why,
where a fault is put in; the rebuild's verdicts (packaging/rebuild.py)."""
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

import rebuild
from package import comparisons, release
from package.fixtures import assert_verdicts
from package.release import TOP, need

REBUILD = TOP / "packaging" / "rebuild.py"

MAINTAINER = "Someone <someone@example.org>"


class Verdicts(unittest.TestCase):
    """A fixture's folder, and the verdict that a check must give."""

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix="altsum-fixture-")
        self.addCleanup(work.cleanup)
        self.work = Path(work.name)

    def file(self, name, text):
        path = self.work / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        return path

    def verdicts(self, check, cases):
        assert_verdicts(self, check, cases)


class Releases(Verdicts):

    def release(self, name, source):
        folder = self.work / name
        folder.mkdir()
        (folder / "altsum_1.0_amd64.deb").write_text("a package\n")
        (folder / "altsum-1.0.tar.gz").write_text(source)
        lines = [f"{hashlib.sha256(p.read_bytes()).hexdigest()}  {p.name}\n" for p in sorted(folder.iterdir())]
        (folder / "SHA256SUMS").write_text("".join(lines))
        return folder

    def test_rebuild_names_what_differs(self):
        one = self.release("one", "the source\n")
        (one / "altsum-1.0.intoto.jsonl").write_text("{}\n")
        listed = rebuild.sums(one)
        rebuilt = self.work / "rebuilt"
        shutil.copytree(one, rebuilt)
        changed = self.work / "changed"
        shutil.copytree(one, changed)
        package = changed / "altsum_1.0_amd64.deb"
        package.write_bytes(package.read_bytes()[:-1] + b"?")
        self.assertEqual(rebuild.compare(listed, rebuilt, one),
                         [("altsum-1.0.tar.gz", True), ("altsum_1.0_amd64.deb", True), ("SHA256SUMS", True),
                          ("altsum-1.0.intoto.jsonl", True)])
        for case, rebuilt_in, release_in in (("a download that the rebuild gave otherwise", changed, one),
                                             ("a download of the release with a byte changed", rebuilt, changed)):
            with self.subTest(case):
                self.assertEqual(rebuild.compare(listed, rebuilt_in, release_in),
                                 [("altsum-1.0.tar.gz", True), ("altsum_1.0_amd64.deb", False),
                                  ("SHA256SUMS", True), ("altsum-1.0.intoto.jsonl", True)])
        beside = self.work / "beside"
        for case, name, text in (("a provenance that the rebuild gave otherwise", "altsum-1.0.intoto.jsonl", "[]\n"),
                                 ("a file more that the rebuild made and listed", "SHA256SUMS",
                                  (one / "SHA256SUMS").read_text() + f"{'0' * 64}  altsum.exe\n")):
            with self.subTest(case):
                shutil.rmtree(beside, ignore_errors=True)
                shutil.copytree(one, beside)
                (beside / name).write_text(text)
                self.assertIn((name, False), rebuild.compare(listed, beside, one))
        (changed / "altsum-1.0.tar.gz").unlink()
        self.assertIn(("altsum-1.0.tar.gz", False), rebuild.compare(listed, changed, one), "a file not rebuilt")

    def test_rebuild_exits_with_its_verdict(self):
        """The rebuild run whole on a release whose source archive's
        release.sh gives, as its build/dist, the folder that
        ALTSUM_FIXTURE_REBUILT names: the release itself, or the release
        with a byte of a download changed."""
        one = self.work / "one"
        one.mkdir()
        script = b'mkdir -p build/dist && cp "$ALTSUM_FIXTURE_REBUILT"/* build/dist/\n'
        with tarfile.open(one / "altsum-1.0.tar.gz", "w:gz") as writing:
            info = tarfile.TarInfo("altsum-1.0/packaging/release.sh")
            info.size, info.mode = len(script), 0o644
            writing.addfile(info, io.BytesIO(script))
        (one / "altsum_1.0_amd64.deb").write_text("a package\n")
        archive_sum = hashlib.sha256((one / "altsum-1.0.tar.gz").read_bytes()).hexdigest()
        (one / "SHA256SUMS").write_text("".join(f"{hashlib.sha256(p.read_bytes()).hexdigest()}  {p.name}\n"
                                                for p in sorted(one.iterdir())))
        (one / "altsum-1.0.intoto.jsonl").write_text(json.dumps({"predicate": {"buildDefinition": {
            "externalParameters": {"source": {"archive": "altsum-1.0.tar.gz", "sha256": archive_sum}},
            "resolvedDependencies": []}}}) + "\n")
        changed = self.work / "changed"
        shutil.copytree(one, changed)
        (changed / "altsum_1.0_amd64.deb").write_text("a package!\n")
        for case, rebuilt, status, verdict, kept in ((
                "the same", one, 0, "altsum_1.0_amd64.deb: same", False),
                ("a download otherwise", changed, 1, "altsum_1.0_amd64.deb: different", True)):
            with self.subTest(case):
                temporary = self.work / case
                temporary.mkdir()
                done = subprocess.run([sys.executable, REBUILD, one], capture_output=True, text=True, env={
                    **os.environ, "ALTSUM_FIXTURE_REBUILT": str(rebuilt), "TMPDIR": str(temporary)})
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                self.assertIn(f"\n{verdict}\n", done.stdout)
                self.assertEqual(f"rebuild: the rebuilt release is in {temporary}" in done.stdout, kept, done.stdout)
                self.assertEqual(bool(list(temporary.iterdir())), kept, "the rebuild's folder kept")

    def test_rebuild_names_the_packages_it_lacks(self):
        installed = release.output(["dpkg-query", "-W", "-f=${Version}", "dpkg"])
        architecture = release.output(["dpkg", "--print-architecture"]).strip()

        def statement(*versions):
            return {"predicate": {"buildDefinition": {"resolvedDependencies": [
                {"uri": f"pkg:deb/debian/dpkg@{v}?arch={architecture}", "name": f"dpkg:{architecture}",
                 "annotations": {"version": v}} for v in versions] + [
                {"uri": "pkg:deb/debian/no-such-package@1.0?arch=all", "name": "no-such-package",
                 "annotations": {"version": "1.0"}},
                {"uri": "pkg:deb/debian/musl@1.2.3-1?arch=source", "name": "musl (source)"}]}}}
        self.assertEqual(rebuild.missing_packages(statement(installed)), [("no-such-package", "1.0", None)])
        self.assertEqual(rebuild.missing_packages(statement("0.0-0")),
                         [(f"dpkg:{architecture}", "0.0-0", installed), ("no-such-package", "1.0", None)])

    def test_rebuild_stops_on_a_source_archive_that_is_not_the_release(self):
        one = self.release("one", "the source\n")
        (one / "altsum-1.0.intoto.jsonl").write_text(json.dumps({"predicate": {"buildDefinition": {
            "externalParameters": {"source": {"archive": "altsum-1.0.tar.gz", "sha256": "0" * 64}}}}}) + "\n")
        done = release.run([sys.executable, REBUILD, one], check=False)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(f"rebuild: the provenance names the source archive altsum-1.0.tar.gz {'0' * 64}, "
                      "SHA256SUMS ", done.stderr)

    def test_rebuild_unpacks_only_plain_files_and_folders_within_the_archives_folder(self):
        def member(name, kind=tarfile.REGTYPE, mode=0o644):
            info = tarfile.TarInfo(name)
            info.type, info.mode = kind, mode
            return info
        for case, bad in (("a file", None), ("a folder", member("altsum-1.0/doc", tarfile.DIRTYPE, 0o755)),
                          ("a way out", member("altsum-1.0/../../outside")),
                          ("an absolute path", member("/tmp/outside")),
                          ("a link", member("altsum-1.0/link", tarfile.SYMTYPE)),
                          ("a set-id program", member("altsum-1.0/program", mode=0o4755))):
            with self.subTest(case):
                archive = self.work / f"{case}.tar.gz"
                with tarfile.open(archive, "w:gz") as writing:
                    for each in (member("altsum-1.0/README.md"), bad):
                        if each is not None:
                            writing.addfile(each, io.BytesIO(b"") if each.isfile() else None)
                work = self.work / case / "work"
                work.mkdir(parents=True)
                if bad is None or bad.isdir():
                    with tarfile.open(archive) as reading:
                        self.assertTrue(all(rebuild.unpacked_inside(m) for m in reading.getmembers()))
                    continue
                with self.assertRaisesRegex(rebuild.Failure, f"holds what would be unpacked outside its "
                                            f"folder, or is no plain file or folder: {re.escape(bad.name)}$"):
                    rebuild.rebuild(archive, work)
                self.assertEqual(list(work.iterdir()), [], "what the refused archive unpacked")

    def test_sums_list_exactly(self):
        one = self.release("one", "the source\n")
        changed = self.work / "changed"
        shutil.copytree(one, changed)
        (changed / "altsum_1.0_amd64.deb").write_text("changed\n")
        extra = self.work / "extra"
        shutil.copytree(one, extra)
        (extra / "stray").write_text("stray\n")
        expected = ["altsum_1.0_amd64.deb", "altsum-1.0.tar.gz"]
        self.verdicts(comparisons.sums_list_exactly, [
            ("sums that list the release", (one, expected), None),
            ("sums that list more than expected", (one, expected[:1]),
             r"does not list the release: it leaves out nothing, and lists \['altsum-1\.0\.tar\.gz'\] besides"),
            ("sums that do not match", (changed, expected), r"SHA256SUMS does not match altsum_1\.0_amd64\.deb"),
            ("a file that the sums leave out", (extra, expected), r"differ: the folder holds \['stray'\] besides"),
        ])


    def test_each_has_its_check(self):
        release = ["altsum-1.0.tar.gz", "altsum_1.0_amd64.deb", "altsum_1.0_amd64.deb.cdx.json",
                   "altsum-1.0-1.x86_64.rpm", "altsum-1.0-x86_64-linux.tar.gz", "altsum-1.0-x86_64-windows.zip",
                   "altsum-1.0-x86_64-windows.msi"]
        self.verdicts(comparisons.each_has_its_check, [
            ("a release of the kinds checked", (release, "altsum-1.0.tar.gz"), None),
            ("a download of another kind", ([*release, "altsum-1.0-x86_64.snap"], "altsum-1.0.tar.gz"),
             r"^no check for altsum-1\.0-x86_64\.snap$"),
            ("another source archive", (release, "altsum-1.1.tar.gz"), r"^no check for altsum-1\.0\.tar\.gz$"),
        ])


class Files(Verdicts):

    def test_same_as_tested(self):
        shipped, tested = self.file("shipped", "program\n"), self.file("tested", "program\n")
        other = self.file("other", "another program\n")
        self.verdicts(comparisons.same_as_tested, [
            ("the program that was tested", (shipped, tested), None),
            ("a program that was not tested", (shipped, other), "is not the program that the test matrix ran"),
            ("a matrix that has not run", (shipped, self.work / "none"), "is not the program that the test matrix ran"),
        ])

    def test_same_listing(self):
        listing = ["./usr/", "./usr/bin/altsum"]
        self.verdicts(comparisons.same_listing, [
            ("the listing expected", ("listing", listing, ["./usr/", "./usr/bin/altsum"]), None),
            ("a listing with a file more", ("listing", listing, ["./usr/"]),
             r"listing holds other files than expected: it lacks nothing, and holds \['\./usr/bin/altsum'\]"),
            ("a listing with a file less", ("listing", listing, [*listing, "./x"]),
             r"it lacks \['\./x'\], and holds nothing besides"),
        ])

    def test_links_no_iconv(self):
        clean = self.file("clean.map", "LOAD /usr/lib/x86_64-linux-musl/libc.a\n"
                          "/usr/lib/x86_64-linux-musl/libc.a(printf.lo)\n")
        iconv = self.file("iconv.map", "/usr/lib/x86_64-linux-musl/libc.a(iconv.lo)\n")
        self.verdicts(comparisons.links_no_iconv, [
            ("a link without iconv", (clean,), None),
            ("a link with iconv", (iconv,), r"links musl's iconv: /libc\.a\(iconv\.lo\)"),
        ])

    def test_mode_is(self):
        self.verdicts(comparisons.mode_is, [
            ("a program of the mode expected", ("program", "-rwxr-xr-x", "0755"), None),
            ("a program that cannot be run", ("program", "-rw-r--r--", "0755"),
             r"^program has the mode -rw-r--r--, not -rwxr-xr-x$"),
            ("a program that is not listed", ("program", None, "0755"), r"has the mode \(none\)"),
        ])

    def test_no_placeholder(self):
        fields = f"Maintainer: {MAINTAINER}\nHomepage: https://altsum.test\n"
        placeholder = f"Maintainer: {MAINTAINER}\nHomepage: https://example.com\n"
        self.verdicts(comparisons.no_placeholder, [
            ("fields without a placeholder", ("package", fields, MAINTAINER), None),
            ("fields with a placeholder", ("package", placeholder, MAINTAINER),
             r"^package has a placeholder: Homepage: https://example\.com$"),
        ])

    def test_overrides_limited(self):
        listing = {"./usr/bin/altsum": "-rwxr-xr-x"}
        self.verdicts(comparisons.overrides_limited, [
            ("an override of a file it holds", ("deb", "# why\naltsum: some-tag [usr/bin/altsum]\n", listing), None),
            ("an override of a context", ("deb", "altsum: some-tag some context\n", listing), None),
            ("an override of everything", ("deb", "altsum: some-tag\n", listing),
             r"^deb overrides some-tag everywhere: its override names no file or context$"),
            ("an override of a file it lacks", ("deb", "altsum: some-tag [usr/bin/other]\n", listing),
             r"^deb overrides some-tag for usr/bin/other, which it does not hold$"),
        ])


class Notices(Verdicts):
    """A notice that says what a copy must carry, and a .deb's copyright
    file that does, in its Comment, and may point at Debian's licences; one
    that does not say it, one outside a .deb that points at Debian's
    licences; one that names musl alone, and one that names glibc's
    start-up files too."""

    def test_notice_for_a_copy(self):
        text = self.file("text/NOTICE", "altsum 1.0\n\nRedistributing\n\nComponents\n\nmusl 1.2.3-1\n")
        deb = self.file("deb/copyright", "Format: x\nComment: Redistributing\n .\n See /usr/share/common-licenses/GPL-3.\n")
        unsaid = self.file("unsaid/NOTICE", "altsum 1.0\n\nComponents\n\nmusl 1.2.3-1\n")
        debian = self.file("debian-path/NOTICE", "Redistributing\n\nmusl 1.2.3-1\nSee /usr/share/common-licenses/MIT.\n")
        self.verdicts(comparisons.notice_for_a_copy, [
            ("a notice that says what a copy must carry", ("tarball", text), None),
            ("a .deb's copyright file that says it", ("deb", deb), None),
            ("a notice that does not say it", ("tarball", unsaid), "tarball's notice does not say what a copy must carry"),
            ("a notice that points at Debian's licences", ("tarball", debian),
             "tarball's notice points at what only Debian has: 4:See /usr/share/common-licenses/MIT"),
        ])

    def test_names_musl_alone(self):
        text = self.file("text/NOTICE", "altsum 1.0\n\nRedistributing\n\nComponents\n\nmusl 1.2.3-1\n")
        glibc = self.file("glibc/NOTICE", "Redistributing\n\nmusl 1.2.3-1\nGNU C Library start-up files 2.36\n")
        self.verdicts(comparisons.names_musl_alone, [
            ("a notice that names musl alone", ("tarball", text, "1.2.3-1"), None),
            ("a notice that names another musl", ("tarball", text, "1.2.4-1"),
             "tarball's notice does not name musl 1.2.4-1"),
            ("a notice that names glibc", ("tarball", glibc, "1.2.3-1"), "tarball's notice names a part of glibc"),
        ])


class WindowsTexts(Verdicts):
    """The texts of a Windows download: CR LF, the licence's bytes, the
    notice's names, no build command in README.txt."""

    def texts(self, name, licence="MIT\r\nlicence\r\n",
              notice="carry LICENSE.txt and this NOTICE.txt\r\n", readme="Run altsum.\r\n"):
        folder = self.work / name
        folder.mkdir()
        for file, text in (("LICENSE.txt", licence), ("NOTICE.txt", notice), ("README.txt", readme)):
            (folder / file).write_bytes(text.encode())
        return folder

    def test_windows_texts(self):
        licence = self.work / "MIT.txt"
        licence.write_bytes(b"MIT\nlicence\n")
        self.verdicts(comparisons.windows_texts, [
            ("texts that read on Windows", ("the .zip", self.texts("sound"), licence), None),
            ("a README with Linux line ends", ("the .zip", self.texts("lf", readme="Run\r\naltsum.\n"), licence),
             "README.txt has a line that does not end with CR LF"),
            ("a licence with a bare CR", ("the .zip", self.texts("cr", licence="MIT\rlicence\r\n"), licence),
             "LICENSE.txt has a line that does not end with CR LF"),
            ("another licence", ("the .zip", self.texts("other", licence="BSD\r\n"), licence),
             "LICENSE.txt is not"),
            ("a notice that names LICENSE", ("the .zip", self.texts("names", notice="carry LICENSE and this NOTICE\r\n"),
                                             licence), "NOTICE.txt does not name LICENSE.txt"),
            ("a README that builds", ("the .zip", self.texts("build", readme="cmake --workflow --preset release\r\n"),
                                      licence), "README.txt tells how to build altsum: cmake --workflow"),
        ])


class Icons(Verdicts):
    """The icon that Installed apps shows holds the images of the .exe's,
    as icon.py draws it; wrestool, which takes it out of the .exe, writes
    more after the last image."""

    def test_same_icon(self):
        drawn = self.work / "altsum.ico"
        subprocess.run([sys.executable, release.TOP / "packaging" / "windows" / "icon.py", drawn], check=True)
        icon = drawn.read_bytes()
        last = bytearray(icon)
        last[-200] ^= 0xFF
        self.verdicts(lambda shown, program: comparisons.same_icon(shown, program, "the installer's icon"), [
            ("the .exe's icon", (icon, icon + bytes(76)), None),
            ("another pixel", (bytes(last), icon), "the installer's icon is not the .exe's icon"),
            ("fewer images", (icon[:6].replace(b"\x05", b"\x04", 1) + icon[6:], icon),
             "images 16x16x32 24x24x32 32x32x32 48x48x32, the .exe's 16x16x32 24x24x32 32x32x32 48x48x32 64x64x32"),
            ("no icon", (b"PNG", icon), "the installer's icon is no icon"),
            ("a list of images cut short", (icon[:30], icon), "ends within its list of images"),
            ("an image cut short", (icon[:-1], icon), "ends within its image 5"),
        ])


class Glibc(Verdicts):
    """The oldest glibc: the .deb's Depends, which dpkg-shlibdeps writes,
    is what the README promises and what the RPM requires at most."""

    def test_readme_promises(self):
        def readme(line):
            return self.file(f"{len(list(self.work.iterdir()))}/README.md",
                             f"# altsum\n\nThe packages need {line} or later.\n")
        self.verdicts(comparisons.readme_promises, [
            ("the README's glibc", (readme("`libc6 (>= 2.34)`"), "the .deb", "2.34"), None),
            ("another glibc", (readme("`libc6 (>= 2.28)`"), "the .deb", "2.34"),
             r"says the packages run with libc6 \(>= 2\.28\); the \.deb's Depends, from dpkg-shlibdeps, "
             r"says libc6 \(>= 2\.34\)"),
            ("no glibc", (readme("glibc"), "the .deb", "2.34"), r"libc6 \(>= nothing\)"),
        ])

    def test_glibc_of_depends(self):
        self.assertEqual(comparisons.glibc_of_depends("deb", "libc6 (>= 2.34)"), "2.34")
        self.verdicts(comparisons.glibc_of_depends, [
            ("another library besides", ("deb", "libc6 (>= 2.34), libstdc++6 (>= 12)"),
             r"depends on 'libc6 \(>= 2\.34\), libstdc\+\+6 \(>= 12\)', not on glibc alone"),
        ])

    def test_newest_glibc_required(self):
        requires = ("libc.so.6()(64bit)\nlibc.so.6(GLIBC_2.2.5)(64bit)\nlibc.so.6(GLIBC_2.34)(64bit)\n"
                    "libc.so.6(GLIBC_2.4)(64bit)\nrtld(GNU_HASH)\n")
        self.assertEqual(comparisons.newest_glibc_required(requires), "2.34")
        self.assertIsNone(comparisons.newest_glibc_required("rtld(GNU_HASH)\n"))


class Licence(Verdicts):

    def test_licence_is(self):
        expected = "MIT AND LGPL-2.1-or-later AND GPL-3.0-or-later WITH GCC-exception-3.1"
        self.verdicts(comparisons.licence_is, [
            ("the program's licences", ("rpm", expected, expected), None),
            ("a part's licence left out", ("rpm", "MIT AND LGPL-2.1-or-later", expected),
             r"^rpm's License is 'MIT AND LGPL-2\.1-or-later', not 'MIT AND LGPL-2\.1-or-later AND GPL"),
            ("altsum's own alone", ("rpm", "MIT", expected), r"^rpm's License is 'MIT', not"),
            ("altsum's own left out", ("rpm", "LGPL-2.1-or-later", "LGPL-2.1-or-later"),
             "leaves out altsum's own, MIT"),
        ])


class Programs(Verdicts):
    """A static PIE, whose pointer to its own data is a relative
    relocation, and the object it is made from, whose is one against a
    symbol; and the PIE with a RELRO segment, and with its symbols."""

    def setUp(self):
        super().setUp()
        need(self, "clang", "readelf", "strip")
        source = self.file("program.c", "int value;\nint* const pointer = &value;\nvoid _start(void) { for (;;) {} }\n")
        self.object = self.work / "program.o"
        subprocess.run(["clang", "-fPIE", "-c", "-o", self.object, source], check=True)
        for name, relro in (("program", "norelro"), ("relro-program", "relro"), ("unstripped", "norelro")):
            subprocess.run(["clang", "-nostdlib", "-static-pie", f"-Wl,-z,{relro}", "-o", self.work / name,
                            self.object], check=True)
        self.stripped = self.work / "stripped"
        shutil.copy(self.work / "program", self.stripped)
        subprocess.run(["strip", "--remove-section=.comment", self.stripped], check=True)

    def test_no_symbol_relocations(self):
        self.verdicts(comparisons.no_symbol_relocations, [
            ("relative relocations only", (self.work / "program",), None),
            ("a relocation against a symbol", (self.object,), r"program\.o has relocations against symbols.*value"),
        ])

    def test_no_relro(self):
        self.verdicts(comparisons.no_relro, [
            ("a static program without RELRO", (self.work / "program",), None),
            ("a static program with RELRO", (self.work / "relro-program",), "has a RELRO segment"),
        ])

    def test_stripped(self):
        self.verdicts(comparisons.stripped, [
            ("a stripped program", (self.stripped,), None),
            ("a program with its symbols", (self.work / "unstripped",), "unstripped is not stripped"),
        ])


if __name__ == "__main__":
    unittest.main()
