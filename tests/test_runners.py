# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The runners that make a CTest test of many cases, unittest_run.py for the
Python tests and run-gtest.sh for GoogleTest's, pass a run only when it
passed and checked something, and unittest_run.py makes a run that skipped
some cases a skip, or with CI set a failure."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, environment=None):
    env = {key: value for key, value in os.environ.items() if key != "CI"}
    result = subprocess.run(command, capture_output=True, text=True, timeout=60, check=False,
                            env={**env, **(environment or {})})
    return result.returncode, result.stdout + result.stderr


# name, the fixture module's tests, the runner's arguments, CI set, the
# status and what the run must say
UNITTEST_CASES = [
    ("tests that passed", ["pass", "pass"], [], False, 0, "OK"),
    ("some tests skipped", ["pass", "skip"], [], False, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_1: not here"),
    ("some tests skipped, with CI set", ["pass", "skip"], [], True, 1,
     "with CI set, nothing may be skipped, and these were:\n  fixture.Cases.test_1: not here"),
    ("a test that failed", ["pass", "fail"], [], False, 1, "FAILED (failures=1)"),
    ("a test that erred", ["error"], [], False, 1, "FAILED (errors=1)"),
    ("no test ran", ["pass"], ["-k", "no_such_test"], False, 1, "no test ran"),
    ("every test skipped", ["skip", "skip"], [], False, 1,
     "every test was skipped: nothing was checked"),
    ("some subtests skipped", ["pass", "subtests skip"], [], False, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_1 (case=1): not here"),
    ("a test whose subtests passed and skipped", ["subtests pass and skip"], [], False, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_0 (case=2): not here"),
    ("every subtest skipped", ["subtests skip"], [], False, 1,
     "every test was skipped: nothing was checked"),
    ("a pattern keeps its tests", ["fail", "pass"], ["-k", "test_1"], False, 0, "Ran 1 test"),
    ("a pattern leaves out its tests", ["fail", "pass"], ["-x", "*.test_0"], False, 0,
     "Ran 1 test"),
]

BODIES = {
    "pass": "pass",
    "skip": "self.skipTest('not here')",
    "fail": "self.fail('wrong')",
    "error": "raise OSError('broken')",
    "subtests skip": "for case in (1, 2):\n            with self.subTest(case=case):\n"
                     "                self.skipTest('not here')",
    "subtests pass and skip": "for case in (1, 2):\n            with self.subTest(case=case):\n"
                              "                if case == 2:\n"
                              "                    self.skipTest('not here')",
}


class UnittestRun(unittest.TestCase):
    def test_verdicts(self):
        for name, tests, arguments, ci, status, says in UNITTEST_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                methods = "".join(f"    def test_{n}(self):\n        {BODIES[body]}\n"
                                  for n, body in enumerate(tests))
                with open(os.path.join(folder, "fixture.py"), "w", encoding="utf-8") as file:
                    file.write(f"import unittest\n\n\nclass Cases(unittest.TestCase):\n{methods}")
                got_status, output = run(
                    [sys.executable, os.path.join(HERE, "unittest_run.py"), *arguments, "fixture"],
                    {"PYTHONPATH": folder, **({"CI": "true"} if ci else {})})
                self.assertEqual(got_status, status, output)
                self.assertIn(says, output)


# name, the run's last lines, its status, the verdict's status and what it says
GTEST_CASES = [
    ("tests that passed", "[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 2 tests.",
     0, 0, "[  PASSED  ] 2 tests."),
    ("some tests skipped", "[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 1 test.\n"
     "[  SKIPPED ] 1 test, listed below:", 0, 0, "[  SKIPPED ] 1 test"),
    ("a test that failed", "[==========] 1 test from 1 test suite ran.\n"
     "[  FAILED  ] 1 test, listed below:", 1, 1, "[  FAILED  ] 1 test"),
    ("no test ran", "[==========] 0 tests from 0 test suites ran.\n[  PASSED  ] 0 tests.",
     0, 1, "run-gtest.sh: no test ran"),
    ("every test skipped", "[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 0 tests.\n"
     "[  SKIPPED ] 2 tests, listed below:", 0, 1,
     "run-gtest.sh: every test was skipped: nothing was checked"),
]


class RunGtest(unittest.TestCase):
    def test_verdicts(self):
        for name, lines, program_status, status, says in GTEST_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                program = os.path.join(folder, "program")
                with open(program, "w", encoding="utf-8") as file:
                    file.write(f"cat <<'END'\n{lines}\nEND\nexit {program_status}\n")
                got_status, output = run(["sh", os.path.join(HERE, "run-gtest.sh"), "sh", program])
                self.assertEqual(got_status, status, output)
                self.assertIn(says, output)
