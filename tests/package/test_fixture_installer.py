# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The installer's checks on installers that cmake/msi-package.cmake makes
from a few staged files, and on copies of them with a fault put in through
the database's SQL; the pages that msi-package.cmake writes, as the reading
of the pages finds them; and the package code that msi-package.cmake
gives, which must follow the files' bytes, not their names alone, and the
installer's tables, as altsum.wxs and msi-package.cmake's SQL make them:
Windows Installer takes two packages with one package code for the same
package."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from package import comparisons
from package.fixtures import assert_verdicts
from package.installer_pages import Pages, options_folder_problems
from package.release import TOP, Fault, need

UPGRADE_CODE = "01234567-89AB-4CDE-8F01-23456789ABCD"
FILES = ("altsum.exe", "README.txt", "LICENSE.txt", "NOTICE.txt")


MSI_PACKAGE = TOP / "cmake" / "msi-package.cmake"


def make_installer(work, name, staged, source=TOP, script=MSI_PACKAGE, vendor="the altsum authors",
                   msi_file="altsum-1.0-x86_64-windows.msi"):
    """The installer MSI_FILE, in the folder NAME of WORK, that SCRIPT
    (msi-package.cmake, or a copy of it) makes of STAGED, with the
    installer's source (packaging/windows/altsum.wxs) from SOURCE."""
    folder = Path(work) / name
    folder.mkdir(exist_ok=True)
    done = subprocess.run([
        "cmake", f"-DCPACK_TEMPORARY_DIRECTORY={staged}", "-DCPACK_PACKAGE_VERSION=1.0",
        f"-DCPACK_TOPLEVEL_DIRECTORY={folder}", f"-DCPACK_PACKAGE_VENDOR={vendor}",
        "-DCPACK_PACKAGE_DESCRIPTION_SUMMARY=a fixture", f"-Daltsum_msi_file={msi_file}",
        f"-Daltsum_msi_upgrade_code={UPGRADE_CODE}", f"-Daltsum_source={source}",
        f"-Daltsum_icon={Path(staged).parent / 'altsum.ico'}",
        "-P", script],
        capture_output=True, text=True, env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC0"))
    if done.returncode != 0:
        raise RuntimeError(f"cannot make the installer {name} of the fixtures: {done.stdout}{done.stderr}")
    return folder / msi_file


def staged_files(folder, **other_bytes):
    """The staged files, with the icon beside their folder, as the build
    draws it."""
    folder.mkdir(parents=True)
    subprocess.run([sys.executable, TOP / "packaging" / "windows" / "icon.py", folder.parent / "altsum.ico"],
                   check=True)
    for file in FILES:
        (folder / file).write_text(other_bytes.get(file.replace(".", "_"), f"the {file} of the fixture\n"))
    return folder


class Installers(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="altsum-msi-fixture-")
        cls.folder = Path(cls.work.name)
        cls.staged = None

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        need(self, "cmake", "wixl", "msibuild", "msiinfo", "msiextract", "faketime")
        if self.staged is None:
            type(self).staged = staged_files(self.folder / "staged")
            type(self).sound = make_installer(self.folder, "sound", self.staged)

    def faulty(self, name, *sql):
        """A copy of the sound installer, changed by SQL."""
        msi = self.folder / f"{name}.msi"
        shutil.copy(self.sound, msi)
        for statement in sql:
            subprocess.run(["msibuild", msi, "-q", statement], check=True)
        return msi

    def verdicts(self, check, cases):
        assert_verdicts(self, check, cases)

    def test_holds_the_files(self):
        left_out = self.faulty("file_left_out", "DELETE FROM `File` WHERE `File` = 'MachineNotice'")
        other_bytes = staged_files(self.folder / "other-bytes", NOTICE_txt="another notice\n")

        def holds(msi, files):
            with tempfile.TemporaryDirectory(dir=self.folder) as work:
                comparisons.msi_holds_the_files(msi, files, work)
        self.verdicts(holds, [
            ("an installer of the .zip's files", (self.sound, self.staged), None),
            ("an installer that leaves a file out", (left_out, self.staged),
             r"holds other files than the \.zip: it lacks \['ProgramFiles64Folder\\\\altsum\\\\NOTICE\.txt'\]"),
            ("an installer of other bytes", (self.sound, other_bytes),
             "files in Programs/altsum differ from the .zip's: NOTICE.txt"),
        ])

    def test_every_scopes_tree_holds_the_files(self):
        """An installer whose tree for every user has another NOTICE than
        the user's tree, and the .zip's."""
        source = self.folder / "machine-source"
        wxs = (TOP / "packaging" / "windows" / "altsum.wxs").read_text()
        machine_notice = 'File Id="MachineNotice" Name="NOTICE.txt" Source="NOTICE.txt"'
        self.assertIn(machine_notice, wxs)
        (source / "packaging" / "windows").mkdir(parents=True)
        (source / "packaging" / "windows" / "altsum.wxs").write_text(
            wxs.replace(machine_notice, 'File Id="MachineNotice" Name="NOTICE.txt" Source="machine-NOTICE"'))
        staged = self.folder / "machine-staged"
        shutil.copytree(self.staged, staged)
        (staged / "machine-NOTICE").write_text("another notice, for every user\n")
        msi = make_installer(self.folder, "machine-notice", staged, source)
        with self.assertRaisesRegex(Fault, "files in altsum differ from the .zip's: NOTICE.txt",
                                    msg="the check passed an installer whose tree for every user has another NOTICE"):
            comparisons.msi_holds_the_files(msi, self.staged, self.folder / "machine-work")

    def edited(self, name, path, old, new):
        """A copy of the file PATH, below the folder NAME as it is below the
        top of the tree, with OLD, which it must hold, made NEW."""
        text = path.read_text(encoding="utf-8")
        self.assertIn(old, text)
        copy = self.folder / name / path.relative_to(TOP)
        copy.parent.mkdir(parents=True)
        copy.write_text(text.replace(old, new), encoding="utf-8")
        return copy

    def test_package_code_follows_the_bytes_and_the_tables(self):
        question = "Cancel? What has been done so far is undone"
        other_sql = self.edited("other-sql", MSI_PACKAGE, question, "Cancel? Everything is undone")
        downgrade = "A newer version of altsum is already installed"
        self.edited("other-wxs", TOP / "packaging" / "windows" / "altsum.wxs", downgrade, "A newer altsum is there")
        code = comparisons.package_code(self.sound)
        for what, installer, same in (
                ("the same files and tables", make_installer(self.folder, "again", self.staged), True),
                ("another NOTICE", make_installer(self.folder, "other",
                                                  staged_files(self.folder / "other-staged", NOTICE_txt="another notice\n")),
                 False),
                ("another text of a page, from msi-package.cmake's SQL",
                 make_installer(self.folder, "other-sql", self.staged, script=other_sql), False),
                ("another message of altsum.wxs",
                 make_installer(self.folder, "other-wxs", self.staged, source=self.folder / "other-wxs"), False),
                ("another vendor, which its tables name",
                 make_installer(self.folder, "other-vendor", self.staged, vendor="other authors"), False),
                ("another file name, which its pages give",
                 make_installer(self.folder, "other-name", self.staged, msi_file="altsum-1.1.msi"), False)):
            with self.subTest(what):
                if same:
                    self.assertEqual(comparisons.package_code(installer), code, f"the package code of {what}")
                else:
                    self.assertNotEqual(comparisons.package_code(installer), code,
                                        f"an installer of {what} has the sound installer's package code")

    def test_pages_say_what_they_must(self):
        """The pages that msi-package.cmake writes, read from an installer
        that it made, lack nothing (installer_pages.py)."""
        self.assertEqual(Pages.of(self.sound).all_problems(), [])

    def test_options_edit_the_programs_folder(self):
        """In each scope, Options gives its page the folder that the program
        goes to (installer_pages.py)."""
        for case, sql, expected in (
                ("the sound installer", (), []),
                ("for every user, the folder of an install for the user alone",
                 ("DELETE FROM `ControlEvent` WHERE `Dialog_` = 'InstallDlg' AND `Control_` = 'Options' AND "
                  "`Argument` = 'MACHINEFOLDER'",
                  "INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) "
                  "VALUES ('InstallDlg', 'Options', '[FolderProperty]', 'INSTALLFOLDER', 'ALLUSERS = 1', 2)"),
                 ["installing for every user, Options edits ['INSTALLFOLDER'], the program goes to "
                  "['MACHINEFOLDER']"]),
                ("no folder for the user alone",
                 ("DELETE FROM `ControlEvent` WHERE `Dialog_` = 'InstallDlg' AND `Control_` = 'Options' AND "
                  "`Argument` = 'INSTALLFOLDER'",),
                 ["installing for the user alone, Options edits [], the program goes to ['INSTALLFOLDER']"])):
            with self.subTest(case):
                msi = self.faulty(case.replace(" ", "_").replace(",", ""), *sql) if sql else self.sound
                self.assertEqual(options_folder_problems(msi), expected)

    def test_is_altsums(self):
        x86 = self.faulty("x86")
        subprocess.run(["msibuild", x86, "-s", "altsum 1.0", "the altsum authors", "Intel;1033", f"{{{UPGRADE_CODE}}}"],
                       check=True)
        self.verdicts(comparisons.msi_is, [
            ("the installer of this version", (self.sound, "1.0", UPGRADE_CODE), None),
            ("the installer of another version", (self.sound, "1.1", UPGRADE_CODE), r"ProductVersion is 1\.0, not 1\.1"),
            ("an installer of another upgrade code", (self.sound, "1.0", UPGRADE_CODE[:-1] + "E"),
             r"UpgradeCode is \{01234567-89AB-4CDE-8F01-23456789ABCD\}, not"),
            ("an installer for 32-bit Windows", (x86, "1.0", UPGRADE_CODE), "template is Intel;1033, not x64;1033"),
        ])

    def test_runs_nothing_of_ours(self):
        custom = self.faulty("custom_action", "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
                             "VALUES ('Run', 34, 'UserFolder', 'altsum.exe')")
        self.verdicts(comparisons.msi_runs_nothing_of_ours, [
            ("an installer without custom actions", (self.sound,), None),
            ("an installer with a custom action", (custom,), "has custom actions: Run$"),
        ])

    def test_appends_to_path(self):
        path_set = self.faulty("path_set", "UPDATE `Environment` SET `Value` = '[UserFolder]' "
                               "WHERE `Environment` = 'UserPath'")
        prepended = self.faulty("path_prepended", "UPDATE `Environment` SET `Value` = '[MachineFolder];[~]' "
                                "WHERE `Environment` = 'MachinePath'")
        nothing = self.faulty("no_path", *(f"DELETE FROM `Environment` WHERE `Environment` = '{entry}'"
                                            for entry in ("UserPath", "MachinePath")))
        self.verdicts(comparisons.msi_appends_to_path, [
            ("an installer that appends to PATH", (self.sound,), None),
            ("an installer that sets PATH", (path_set,), r"sets PATH rather than append to it: =-PATH=\[UserFolder\]$"),
            ("an installer that puts its folder first on PATH", (prepended,),
             r"sets PATH rather than append to it: =-\*PATH=\[MachineFolder\];\[~\]$"),
            ("an installer that puts nothing on PATH", (nothing,), "puts nothing on PATH"),
        ])

    def test_refuses_downgrades(self):
        self.assertRegex(comparisons.msi_refuses_downgrades(self.sound, "1.0", UPGRADE_CODE), "A newer version")
        no_condition = self.faulty("no_launch_condition", "DELETE FROM `LaunchCondition`")
        # Attributes 256 (msidbUpgradeAttributesVersionMinInclusive) takes
        # VersionMin, this very version, in with the newer ones.
        this_version_too = self.faulty(
            "downgrade_from_this_version",
            "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_DOWNGRADE_DETECTED'",
            "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `Attributes`, `ActionProperty`) "
            f"VALUES ('{{{UPGRADE_CODE}}}', '1.0', 258, 'WIX_DOWNGRADE_DETECTED')")
        self.verdicts(comparisons.msi_refuses_downgrades, [
            ("an installer that has no message for them", (no_condition, "1.0", UPGRADE_CODE),
             "no launch condition that refuses a newer version"),
            ("an installer that takes this version for a newer one", (this_version_too, "1.0", UPGRADE_CODE),
             r"does not look for versions newer than 1\.0"),
            ("an installer of another version", (self.sound, "1.1", UPGRADE_CODE),
             r"does not look for versions newer than 1\.1"),
        ])


if __name__ == "__main__":
    unittest.main()
