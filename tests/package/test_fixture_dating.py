# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""How the build dates what it makes (cmake/packaging.cmake), by
configuring copies of the tracked tree: a clone is dated by its own
commit, a copy inside another repository by nothing that repository says
(it asks for SOURCE_DATE_EPOCH), and the manual page's date is the
commit's day in UTC, whatever the time zone of the build."""
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from package.release import TOP, need

# A commit made at 23:30 UTC, which is the next day in Auckland.
LATE = "2001-02-03T23:30:00Z"
LATE_DAY = "2001-02-03"
REFUSAL = "set\\s+SOURCE_DATE_EPOCH"


def git(folder, *args, date=LATE):
    subprocess.run(["git", "-C", folder, "-c", "user.name=packager", "-c", "user.email=packager@localhost", *args],
                   check=True, capture_output=True,
                   env=dict(os.environ, GIT_AUTHOR_DATE=date, GIT_COMMITTER_DATE=date))


class Dating(unittest.TestCase):

    def setUp(self):
        need(self, "git", "cmake", "ninja")
        if subprocess.run(["git", "-C", TOP, "rev-parse", "--is-inside-work-tree"],
                          capture_output=True).returncode != 0:
            self.skipTest(f"{TOP} is no git clone (a source archive, say): these copy a clone's tracked files")
        work = tempfile.TemporaryDirectory(prefix="altsum-dating-")
        self.addCleanup(work.cleanup)
        self.work = Path(work.name)

    def copy_of_the_tree(self, folder):
        """The tracked files as they are, cmake/commit-time unexpanded, as a
        copy of a clone would hold them."""
        listed = subprocess.run(["git", "-C", TOP, "ls-files", "-z"], capture_output=True, check=True).stdout
        folder.mkdir(parents=True)
        subprocess.run(["cp", "--parents", "-t", folder, "--", *listed.decode().split("\0")[:-1]],
                       cwd=TOP, check=True)
        return folder

    def configure(self, source, zone):
        environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        environment["TZ"] = zone
        return subprocess.run(["cmake", "-G", "Ninja", "-S", source, "-B", source / "build",
                               "-DBUILD_TESTING=OFF"], capture_output=True, text=True, env=environment)

    def manual_page_date(self, source):
        page = (source / "build" / "altsum.1").read_text()
        return re.search(r"^\.TH ALTSUM 1 (\S+)", page, re.MULTILINE).group(1)

    def test_a_clone_is_dated_by_its_commit_in_utc(self):
        source = self.copy_of_the_tree(self.work / "clone")
        git(source, "init", "-q")
        git(source, "add", "-A")
        git(source, "commit", "-q", "-m", "the commit")
        for zone in ("Pacific/Auckland", "UTC", "America/Los_Angeles"):
            with self.subTest(zone):
                configured = self.configure(source, zone)
                self.assertEqual(configured.returncode, 0, configured.stderr)
                self.assertEqual(self.manual_page_date(source), LATE_DAY,
                                 f"the manual page's date, of a commit at {LATE}, with TZ={zone}")

    def test_a_copy_inside_another_repository_asks_for_the_date(self):
        enclosing = self.work / "enclosing"
        enclosing.mkdir()
        git(enclosing, "init", "-q")
        git(enclosing, "commit", "-q", "--allow-empty", "-m", "packaging")
        source = self.copy_of_the_tree(enclosing / "altsum")
        configured = self.configure(source, "UTC")
        self.assertNotEqual(configured.returncode, 0,
                            "a copy inside another repository was configured, dated by that repository")
        self.assertRegex(configured.stderr, REFUSAL)


if __name__ == "__main__":
    unittest.main()
