# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The release's Windows installer, installed under Wine as its users
would: what each step leaves (the files, the PATH, the program found
through PATH, the entry under Installed apps, as Wine's uninstaller lists
it) and nothing at all once it is removed. Each case has a new Wine prefix
of its own, and CTest runs them side by side. Wine runs everything as an
administrator: the cases show what each scope does, not what happens
without rights."""
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

from package import release
from package.comparisons import msi_rows
from package.release import DIST, MATRIX, TOP, Fault, facts, need
from package.wine import Prefix
from wine_retry import cmd_could_not_start, made_again_if_wine_failed

# What PATH holds before each install, and must hold after its removal.
KEPT_PATH = r"C:\kept;C:\also kept"
KEPT = KEPT_PATH.split(";")
# The version of the installer that the upgrade starts from.
OLDER = "0.0.1"
# A few of the program's runs, whose every byte, run through PATH, must be
# those of the native program that the matrix ran, with Windows's line ends.
INPUTS = (b"5\n", b"4\n", b"-3\n", b"letters\n")


def product_code(msi):
    return next(row[1] for row in msi_rows(msi, "Property") if row[0] == "ProductCode")


class WineInstall(release.ReleaseTest):

    def setUp(self):
        super().setUp()
        need(self, "wine", "wineboot", "wineserver", "winepath", "msiinfo", "cpack")
        windows = facts("windows")
        self.version = windows["version"]
        self.msi = DIST / next(d for d in windows["downloads"].split() if d.endswith(".msi"))
        work = tempfile.TemporaryDirectory(prefix="altsum-wine-")
        self.addCleanup(work.cleanup)
        self.work = Path(work.name)
        with zipfile.ZipFile(DIST / self.msi.with_suffix(".zip").name) as archive:
            archive.extractall(self.work / "zip")
        self.files = self.work / "zip" / self.msi.stem
        self.prefix = Prefix(self.work / "prefix")
        self.prefix.__enter__()
        self.addCleanup(self.prefix.close)

    def older_msi(self):
        """An installer of the same files at a lower version, which the
        release's Windows build makes (cpack -R)."""
        self.assertEqual(sorted([OLDER, self.version], key=lambda v: [int(p) for p in v.split(".")])[0],
                         OLDER, f"{OLDER} is not lower than {self.version}")
        built = subprocess.run(["cpack", "--config", TOP / "build" / "windows" / "CPackConfig.cmake",
                                "-G", "External", "-R", OLDER, "-B", self.work / "older"],
                               capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, f"cpack could not make an installer of {OLDER}: "
                         f"{built.stdout[-2000:]}{built.stderr[-2000:]}")
        return self.work / "older" / self.msi.name

    def install(self, msi, *properties):
        status = self.prefix.msiexec("/i", msi, *properties)
        self.assertEqual(status, "0", f"msiexec /i {msi.name} {' '.join(properties)} exited {status}")

    def remove(self, msi):
        status = self.prefix.msiexec("/x", msi)
        self.assertEqual(status, "0", f"msiexec /x {msi.name} exited {status}")

    def path_is(self, scope, expected):
        self.assertEqual(self.prefix.path_entries(scope), expected, f"the {scope}'s PATH")

    def with_folder(self, entries, folder):
        """ENTRIES, then FOLDER as an install puts it on PATH: its Windows
        path, with a backslash at its end."""
        return [*entries, self.prefix.windows_path(folder) + "\\"]

    def installed_is(self, *codes):
        self.assertEqual(self.prefix.installed_products(), list(codes), "altsum under Installed apps")

    def holds_the_files(self, folder):
        self.assertTrue(folder.is_dir(), f"no folder {folder}")
        differ = subprocess.run(["diff", "-r", self.files, folder], capture_output=True, text=True)
        self.assertEqual(differ.returncode, 0, f"{folder} differs from the .zip: {differ.stdout}{differ.stderr}")

    def runs_through_path(self):
        """A console started now finds altsum through PATH, and it writes
        what the native program writes."""
        def run_once():
            said = ""
            for given in INPUTS:
                expected = subprocess.run([MATRIX / "release" / "altsum"], input=given, capture_output=True)
                found = self.prefix.wine("cmd", "/c", "altsum", input=given)
                said += found.stdout.decode(errors="replace") + found.stderr.decode(errors="replace")
                wanted = (expected.returncode, expected.stdout.replace(b"\n", b"\r\n"),
                          expected.stderr.replace(b"\n", b"\r\n"))
                if (found.returncode, found.stdout, found.stderr) != wanted:
                    return (f"given {given!r}, it exited {found.returncode} writing {found.stdout!r} and "
                            f"{found.stderr!r}, not {wanted[0]} writing {wanted[1]!r} and {wanted[2]!r}"), said
            return None, said
        self.through_cmd(run_once)

    def through_cmd(self, run_once):
        """RUN_ONCE(), runs through Wine's cmd, which give what went wrong
        (None for nothing) and what they wrote, made once more where Wine's
        cmd could not start the program; what still went wrong is a Fault."""
        problem, _ = made_again_if_wine_failed(run_once, lambda outcome: cmd_could_not_start(*outcome), print)
        if problem is not None:
            raise Fault(f"altsum, run through PATH: {problem}")

    def readme_examples_write_what_they_show(self, folder):
        """Each console example of the README.txt in FOLDER, typed into a new
        console, writes the lines shown under it, byte for byte, with
        Windows's line ends: an example is a line, indented, that begins
        with C:\\> and the command, and the indented lines after it (altsum
        alone, which a person answers at the console, is not among them)."""
        lines = (folder / "README.txt").read_bytes().decode("utf-8").split("\r\n")
        examples, command, shown = [], None, []
        for line in lines + [""]:
            example = line[4:] if line.startswith("    ") else None
            if example is None or example.startswith("C:\\> "):
                if command is not None:
                    examples.append((command, shown))
                command = example[5:] if example and example != "C:\\> altsum" else None
                shown = []
            elif command is not None:
                shown.append(example)
        self.assertNotEqual(examples, [], f"{folder / 'README.txt'} shows no console example to run")

        def run_once():
            said = ""
            for command, shown in examples:
                found = self.prefix.wine("cmd", "/c", command)
                said += found.stdout.decode(errors="replace") + found.stderr.decode(errors="replace")
                wanted = "\r\n".join(shown).encode()
                if (found.returncode, found.stdout) != (0, wanted):
                    return (f"README.txt's {command!r} exited {found.returncode} writing {found.stdout!r} "
                            f"and {found.stderr!r}, not 0 writing {wanted!r}"), said
            return None, said
        self.through_cmd(run_once)

    def not_found_through_path(self):
        self.assertNotEqual(self.prefix.wine("cmd", "/c", "altsum").returncode, 0,
                            "cmd finds an altsum before any install")

    def removed(self, before):
        """Nothing of altsum is left: no file or folder, no PATH entry (the
        rest of PATH as it was), no entry under Installed apps."""
        self.assertEqual(self.prefix.folders(), before, "what the removal left")
        self.path_is("user", KEPT)
        self.installed_is()

    def users_shared_folders(self):
        """%LOCALAPPDATA%\\Programs is Windows's folder for the programs that
        a user installs for themselves, and %APPDATA%\\Microsoft\\Installer
        Windows Installer's, where it keeps the icon of each program
        installed for the user, in a folder named by its product code: they
        share them, and both are there before the install, so that what the
        install adds and its removal takes is altsum's alone."""
        self.prefix.user_folder().parent.mkdir(parents=True, exist_ok=True)
        self.prefix.users_installer_folder().mkdir(parents=True, exist_ok=True)

    def test_for_the_user(self):
        """The default install: into the user's %LOCALAPPDATA%\\Programs\\altsum,
        appended to their PATH, which keeps what it held; its removal leaves
        nothing."""
        self.prefix.set_path("user", KEPT_PATH)
        self.not_found_through_path()
        self.users_shared_folders()
        before = self.prefix.folders()
        self.install(self.msi)
        self.holds_the_files(self.prefix.user_folder())
        self.assertFalse(self.prefix.machine_folder().exists(), "the install for the user wrote into Program Files")
        self.path_is("user", self.with_folder(KEPT, self.prefix.user_folder()))
        self.installed_is(product_code(self.msi))
        self.runs_through_path()
        self.readme_examples_write_what_they_show(self.prefix.user_folder())
        self.remove(self.msi)
        self.removed(before)

    def test_for_every_user(self):
        """ALLUSERS=1: into Program Files\\altsum, appended to the machine's
        PATH; the user's is left alone. Its removal, as Installed apps runs
        it (msiexec /x, without ALLUSERS), leaves nothing."""
        self.prefix.set_path("user", KEPT_PATH)
        machine_before = self.prefix.path_entries("machine")
        before = self.prefix.folders()
        self.install(self.msi, "ALLUSERS=1")
        self.holds_the_files(self.prefix.machine_folder())
        self.assertFalse(self.prefix.user_folder().exists(), "the install for every user wrote into the user's folder")
        self.path_is("machine", self.with_folder(machine_before, self.prefix.machine_folder()))
        self.path_is("user", KEPT)
        self.installed_is(product_code(self.msi))
        self.runs_through_path()
        self.remove(self.msi)
        self.path_is("machine", machine_before)
        self.removed(before)

    def test_for_every_user_in_another_folder(self):
        """ALLUSERS=1 with MACHINEFOLDER, the folder for every user: into
        that folder, appended to the machine's PATH; its removal leaves
        nothing, in that folder's parent either."""
        self.prefix.set_path("user", KEPT_PATH)
        machine_before = self.prefix.path_entries("machine")
        parent = self.prefix.folder / "drive_c" / "Tools"
        parent.mkdir()
        chosen = parent / "altsum"
        before = self.prefix.folders()
        self.install(self.msi, "ALLUSERS=1", r"MACHINEFOLDER=C:\Tools\altsum")
        self.holds_the_files(chosen)
        self.assertFalse(self.prefix.machine_folder().exists(), "MACHINEFOLDER was given, yet Program Files has altsum")
        self.path_is("machine", self.with_folder(machine_before, chosen))
        self.path_is("user", KEPT)
        self.runs_through_path()
        self.remove(self.msi)
        self.assertEqual(list(parent.iterdir()), [], f"what the removal left in {parent}")
        self.path_is("machine", machine_before)
        self.removed(before)

    def test_upgrade(self):
        """A newer version over an older one replaces it: one entry under
        Installed apps, one folder with the newer files, the folder on PATH
        once. (Taking the older folder off PATH, Wine leaves an empty entry,
        at which its cmd stops looking: so the newer program is not run
        through PATH here.)"""
        older = self.older_msi()
        self.prefix.set_path("user", KEPT_PATH)
        self.install(older)
        self.installed_is(product_code(older))
        self.install(self.msi)
        self.installed_is(product_code(self.msi))
        self.holds_the_files(self.prefix.user_folder())
        self.path_is("user", self.with_folder(KEPT, self.prefix.user_folder()))

    def test_downgrade(self):
        """An older version over a newer one is refused (1603: a launch
        condition failed), and the newer one stays."""
        older = self.older_msi()
        self.install(self.msi)
        status = self.prefix.msiexec("/i", older)
        self.assertEqual(status, "1603", "the older version over the newer one: msiexec's status")
        self.installed_is(product_code(self.msi))
        self.holds_the_files(self.prefix.user_folder())


if __name__ == "__main__":
    unittest.main()
