# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""lint --changed checks what a change touches: the changed C and C++
files, committed or not, and the sources that include a changed header,
which is checked only where it is compiled; on a git repository of its
own."""
import os
import subprocess
import tempfile
import unittest

import lint
import tools

FILES = {"src/sum.h": "int sum(int);\n",
         "src/sum.cpp": '#include "sum.h"\nint sum(int n) { return n; }\n',
         "src/main.cpp": '#include "sum.h"\nint main() { return sum(0); }\n',
         "src/read_n.cpp": "int read_n() { return 0; }\n",
         "tests/sum_test.cpp": '#include "../src/sum.h"\n',
         "README.md": "altsum\n"}


class ChangedFiles(unittest.TestCase):
    def setUp(self):
        tools.need(self, "git")
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.repo = work.name
        for path, text in FILES.items():
            self.write(path, text)
        self.git("init", "-q", "-b", "main")
        self.git("add", ".")
        self.git("-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-qm", "start")
        self.git("checkout", "-qb", "change")

    def git(self, *arguments):
        subprocess.run(["git", *arguments], cwd=self.repo, check=True)

    def write(self, path, text):
        os.makedirs(os.path.dirname(os.path.join(self.repo, path)) or self.repo, exist_ok=True)
        with open(os.path.join(self.repo, path), "a", encoding="utf-8") as f:
            f.write(text)

    def selected(self):
        return lint.with_includers(self.repo, lint.changed_files(self.repo))

    def test_what_a_change_selects(self):
        # case: the files that the change touches, and what lint must check
        cases = [
            ({"src/sum.h"}, ["src/main.cpp", "src/sum.cpp", "src/sum.h", "tests/sum_test.cpp"]),
            ({"src/read_n.cpp"}, ["src/read_n.cpp"]),
            ({"README.md"}, []),
        ]
        for touched, expected in cases:
            with self.subTest(touched=touched):
                self.git("checkout", "-q", ".")
                for path in touched:
                    self.write(path, "// changed\n")
                self.assertEqual(self.selected(), expected)

    def test_a_committed_change_and_a_new_file(self):
        self.write("src/sum.h", "// changed\n")
        self.git("-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-qam", "change")
        self.write("src/new.cpp", "int f() { return 1; }\n")
        self.assertEqual(self.selected(), ["src/main.cpp", "src/new.cpp", "src/sum.cpp",
                                           "src/sum.h", "tests/sum_test.cpp"])


if __name__ == "__main__":
    unittest.main()
