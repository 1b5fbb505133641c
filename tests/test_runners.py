# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The runners that make a CTest test of many cases, unittest_run.py for the
Python tests and run-gtest.sh for GoogleTest's, pass a run only when it
passed and checked something, and unittest_run.py makes a run that skipped
some cases a skip, or with CI set a failure, runs the cases that its
patterns and ALTSUM_TESTS_K's select, and fails a pattern that selects
none."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, environment=None):
    env = {key: value for key, value in os.environ.items()
           if key not in ("CI", "ALTSUM_TESTS_K")}
    result = subprocess.run(command, capture_output=True, text=True, timeout=60, check=False,
                            env={**env, **(environment or {})})
    return result.returncode, result.stdout + result.stderr


# name, the fixture module's tests, the runner's arguments, its environment,
# the status and what the run must say
CI = {"CI": "true"}
UNITTEST_CASES = [
    ("tests that passed", ["pass", "pass"], [], {}, 0, "OK"),
    ("some tests skipped", ["pass", "skip"], [], {}, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_1: not here"),
    ("some tests skipped, with CI set", ["pass", "skip"], [], CI, 1,
     "with CI set, nothing may be skipped, and these were:\n  fixture.Cases.test_1: not here"),
    ("a test that failed", ["pass", "fail"], [], {}, 1, "FAILED (failures=1)"),
    ("a test that erred", ["error"], [], {}, 1, "FAILED (errors=1)"),
    ("no test ran", ["pass"], ["-x", "*"], {}, 1, "no test ran"),
    ("every test skipped", ["skip", "skip"], [], {}, 1,
     "every test was skipped: nothing was checked"),
    ("some subtests skipped", ["pass", "subtests skip"], [], {}, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_1 (case=1): not here"),
    ("a test whose subtests passed and skipped", ["subtests pass and skip"], [], {}, 77,
     "skipped, and so not checked here:\n  fixture.Cases.test_0 (case=2): not here"),
    ("every subtest skipped", ["subtests skip"], [], {}, 1,
     "every test was skipped: nothing was checked"),
    ("a pattern keeps its tests", ["fail", "pass"], ["-k", "test_1"], {}, 0, "Ran 1 test"),
    ("a pattern whose one wildcard is [ is matched whole", ["fail", "pass", "fail"],
     ["-k", "fixture.Cases.test_[1]"], {}, 0, "Ran 1 test"),
    ("a pattern leaves out its tests", ["fail", "pass"], ["-x", "*.test_0"], {}, 0,
     "Ran 1 test"),
    ("a pattern that keeps no test, beside one that does", ["pass", "pass"],
     ["-k", "test_0", "-k", "test_9"], {}, 1,
     "unittest_run.py: -k test_9 matches no test of fixture\n"),
    ("a pattern that keeps only what -x leaves out", ["pass", "pass"],
     ["-k", "test_0", "-k", "test_1", "-x", "*_1"], {}, 1,
     "unittest_run.py: -k test_1 matches no test of fixture, less what -x leaves out\n"),
    ("a name that is no test, beside one that is", ["pass"],
     ["-k", "test_0", "fixture.Cases.test_9"], {}, 1,
     "AttributeError: type object 'Cases' has no attribute 'test_9'\n\n"
     "unittest_run.py: not every NAME could be loaded (above)\n"),
    ("ALTSUM_TESTS_K narrows what the patterns keep", ["pass", "fail", "pass"],
     ["-k", "test_1", "-k", "test_2"], {"ALTSUM_TESTS_K": "test_2"}, 0, "Ran 1 test"),
    ("ALTSUM_TESTS_K with patterns apart", ["pass", "fail", "pass"], [],
     {"ALTSUM_TESTS_K": " *.test_0\ttest_2 "}, 0, "Ran 2 tests"),
    ("ALTSUM_TESTS_K naming a test that the patterns leave out", ["pass", "pass"],
     ["-k", "test_0"], {"ALTSUM_TESTS_K": "test_1"}, 1,
     "unittest_run.py: ALTSUM_TESTS_K's test_1 matches none of the tests that this run "
     "selects from fixture\n"),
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
        for name, tests, arguments, environment, status, says in UNITTEST_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                methods = "".join(f"    def test_{n}(self):\n        {BODIES[body]}\n"
                                  for n, body in enumerate(tests))
                with open(os.path.join(folder, "fixture.py"), "w", encoding="utf-8") as file:
                    file.write(f"import unittest\n\n\nclass Cases(unittest.TestCase):\n{methods}")
                got_status, output = run(
                    [sys.executable, os.path.join(HERE, "unittest_run.py"), *arguments, "fixture"],
                    {"PYTHONPATH": folder, **environment})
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
