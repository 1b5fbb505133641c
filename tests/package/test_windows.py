# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The release's Windows downloads. The .zip: its files, its notice and
bill of materials, its texts, which read on Windows, and its .exe (msvcrt.dll's printf, the PE's hardening
flags, no time stamp, its imports, no aligned wide move to or from the
stack, its manifest and version resource, and the matrix's, byte for byte).
The installer: each scope's tree holds the .zip's files; it is altsum's,
of this version, by its upgrade code, for x64; it runs nothing of ours,
appends to PATH, and refuses to replace a newer version, with a message.
(test_wine_install installs it.)"""
import re
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

from package import comparisons, release
from package.installer_pages import options_folder_problems
from package.release import DIST, MATRIX, TOP, facts, need, output

WINDOWS_BUILD = TOP / "build" / "windows"


class WindowsDownload(release.ReleaseTest):

    @classmethod
    def setUpClass(cls):
        cls.facts = facts("windows")
        cls.zip = DIST / next(d for d in cls.facts["downloads"].split() if d.endswith(".zip"))
        cls.msi = cls.zip.with_suffix(".msi")
        cls.folder = cls.zip.stem
        cls.work = tempfile.TemporaryDirectory(prefix="altsum-windows-")
        cls.files = Path(cls.work.name) / "zip" / cls.folder
        cls.exe = cls.files / "altsum.exe"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        super().setUp()
        if not self.files.exists():
            with zipfile.ZipFile(self.zip) as archive:
                archive.extractall(Path(self.work.name) / "zip")


class Zip(WindowsDownload):

    def test_holds_its_files(self):
        with zipfile.ZipFile(self.zip) as archive:
            names = archive.namelist()
        comparisons.same_listing(self.zip, names, [f"{self.folder}/{name}" for name in
                                                   ("LICENSE.txt", "NOTICE.txt", "README.txt", "altsum.exe")])

    def test_texts_read_on_windows(self):
        comparisons.windows_texts(self.zip, self.files, TOP / "LICENSES" / "MIT.txt")

    def test_notice_follows_the_link(self):
        need(self, "jsonschema", "debian.deb822")
        release.bom_check(self.zip, self.files / "NOTICE.txt", WINDOWS_BUILD / "altsum.exe.map", self.exe)
        comparisons.notice_for_a_copy(self.zip, self.files / "NOTICE.txt")

    def test_formats_with_msvcrt(self):
        self.assertNotIn("mingw_pformat", (WINDOWS_BUILD / "altsum.exe.map").read_text(),
                         "the .exe formats with MinGW-w64's printf, not msvcrt.dll's "
                         f"(mingw_pformat.o, in {WINDOWS_BUILD / 'altsum.exe.map'})")

    def test_headers(self):
        need(self, "x86_64-w64-mingw32-objdump")
        headers = output(["x86_64-w64-mingw32-objdump", "-p", self.exe])
        lacking = [flag for flag in ("DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT")
                   if not re.search(rf"^\s*{flag}$", headers, re.MULTILINE)]
        self.assertEqual(lacking, [], "the .exe lacks these flags")
        stamp = re.search(r"^Time/Date\s+(.*)$", headers, re.MULTILINE)
        self.assertIn("1970", stamp.group(1) if stamp else "none", "the .exe's time stamp")
        imports = sorted(re.findall(r"DLL Name: (\S+)", headers))
        self.assertEqual(imports, ["KERNEL32.dll", "msvcrt.dll"], "the .exe's imports")

    def test_no_aligned_wide_move_on_the_stack(self):
        """The stack's alignment: see cmake/clang-mingw-w64-x86_64.cmake."""
        need(self, "x86_64-w64-mingw32-objdump")
        code = output(["x86_64-w64-mingw32-objdump", "-d", "--no-show-raw-insn", self.exe])
        moves = [line for line in code.splitlines()
                 if re.search(r"vmov(dqa|dqa32|dqa64|aps|apd) .*%[yz]mm", line) and re.search(r"\(%r[sb]p\)", line)]
        self.assertEqual(moves, [], "the .exe moves a wide vector to or from the stack with an aligned move")

    def test_resources(self):
        need(self, "wrestool", "strings")
        if "--type=24 " not in output(["wrestool", "-l", self.exe]):
            self.fail("the .exe has no manifest")
        resource = subprocess.run(["wrestool", "-x", "--raw", "--type=16", self.exe], capture_output=True)
        self.assertEqual(resource.returncode, 0, "the .exe has no version resource")
        # The version resource's strings, in UTF-16: each name, then its value.
        words = subprocess.run(["strings", "-el", "-n", "1"], input=resource.stdout,
                               capture_output=True).stdout.decode().splitlines()
        for field in ("FileVersion", "ProductVersion"):
            found = words[words.index(field) + 1] if field in words[:-1] else None
            self.assertEqual(found, self.facts["version"], f"the .exe's {field}")

    def test_program_is_the_tested_one(self):
        comparisons.same_as_tested(self.exe, MATRIX / "windows" / "altsum.exe")


class Installer(WindowsDownload):

    def setUp(self):
        super().setUp()
        need(self, "msiinfo", "msiextract")

    def test_holds_the_files(self):
        with tempfile.TemporaryDirectory(prefix="altsum-msi-") as work:
            comparisons.msi_holds_the_files(self.msi, self.files, work)

    def test_notice_follows_the_link(self):
        need(self, "jsonschema", "debian.deb822")
        release.bom_check(self.msi, self.files / "NOTICE.txt", WINDOWS_BUILD / "altsum.exe.map", self.exe)

    def test_is_altsums(self):
        comparisons.msi_is(self.msi, self.facts["version"], self.facts["msi_upgrade_code"])

    def test_shows_the_programs_icon_and_size(self):
        need(self, "wrestool")
        comparisons.msi_shows_icon_and_size(self.msi, self.exe, self.files)

    def test_options_edit_the_programs_folder(self):
        self.assertEqual(options_folder_problems(self.msi), [])

    def test_gives_the_every_user_command_whole(self):
        """The command that the first page gives to copy, for an install
        for every user, is the README's, with this download's name."""
        given = next(row["Value"] for row in comparisons.msi_table(self.msi, "Property")
                     if row["Property"] == "EveryUserCommand")
        self.assertEqual(given, f"msiexec /i {self.msi.name} ALLUSERS=1", "the first page's command for every user")
        self.assertIn("msiexec /i altsum-<version>-x86_64-windows.msi ALLUSERS=1",
                      (TOP / "README.md").read_text(encoding="utf-8"), "the README's command for every user")

    def test_runs_nothing_of_ours(self):
        comparisons.msi_runs_nothing_of_ours(self.msi)

    def test_appends_to_path(self):
        comparisons.msi_appends_to_path(self.msi)

    def test_refuses_downgrades(self):
        message = comparisons.msi_refuses_downgrades(self.msi, self.facts["version"], self.facts["msi_upgrade_code"])
        print(f"{self.msi} refuses a downgrade, saying: {message}")


if __name__ == "__main__":
    unittest.main()
