#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Runs Python unittest tests as one CTest test, and fails it when it
checked nothing:

- a test that fails, or errs, fails the run;
- a run in which no test ran, or every test was skipped, fails too: tests
  that cannot do their work here must not pass for a check, and neither
  may a pattern that matches nothing (below);
- a run in which some tests were skipped lists each with its reason and
  exits SKIPPED (77), which CTest shows as a skip (SKIP_RETURN_CODE); with
  CI set, where nothing may be left out, it fails instead;
- otherwise it passed.

    unittest_run.py [-k PATTERN]... [-x PATTERN]... NAME...

NAME is a test module, class or method by its dotted name below tests/
(e2e.test_dialogue, e2e.test_dialogue.Numbers.test_five). -k keeps only the
tests whose id matches one PATTERN, -x leaves out those that match one: a
PATTERN with a wildcard (*, ? or [) is matched against the whole id, as
fnmatch matches, any other is looked for within it, as unittest's own -k
does. Each -k PATTERN must keep a test: one that matches none of the tests
that -x leaves in fails the run before any test runs, naming it, so that a
renamed test cannot drop quietly out of the runs that name it.

ALTSUM_TESTS_K, where set, holds more patterns, separated by white space,
which narrow the run further: of the tests that -k and -x select, only those
that match one of these run, and each of these too must match one of them.
So a CTest test that runs some cases runs, with ALTSUM_TESTS_K set, just
those of its own cases that the variable names, in its own environment and
with its own fixtures.
"""
import argparse
import fnmatch
import os
import sys
import unittest

SKIPPED = 77
# The folders that the tests import from, for every module alike: tests/,
# and packaging/, whose scripts the checks hold to their verdicts.
TESTS = os.path.dirname(os.path.abspath(__file__))
IMPORTED_FROM = [TESTS, os.path.join(os.path.dirname(TESTS), "packaging")]


def matches(test_id, pattern):
    if any(wildcard in pattern for wildcard in "*?["):
        return fnmatch.fnmatchcase(test_id, pattern)
    return pattern in test_id


def each_test(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from each_test(test)
        else:
            yield test


def selected(tests, kept, left_out):
    """The tests that a -k pattern keeps (all, without one) and no -x pattern
    leaves out."""
    return [test for test in tests
            if (not kept or any(matches(test.id(), p) for p in kept))
            and not any(matches(test.id(), p) for p in left_out)]


def unmatched(tests, patterns):
    return [p for p in patterns if not any(matches(test.id(), p) for test in tests)]


def selection(tests, names, kept, left_out, narrowing):
    """The tests to run, and what is wrong with the patterns that chose them
    (each pattern that matches none of the tests it picks from)."""
    chosen = selected(tests, kept, left_out)
    among = " ".join(names) + (", less what -x leaves out" if left_out else "")
    problems = [f"-k {p} matches no test of {among}" for p in unmatched(chosen, kept)]
    if narrowing:
        problems += [f"ALTSUM_TESTS_K's {p} matches none of the tests that this run selects "
                     f"from {among}" for p in unmatched(chosen, narrowing)]
        chosen = selected(chosen, narrowing, [])
    return chosen, problems


class Result(unittest.TextTestResult):
    """A result that knows whether any test checked something: a test that
    passed, or a subtest that did. (A test that skipped a subtest is not
    counted as passed, whatever its other subtests did.)"""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.checked = set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.checked.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.checked.add(test.id())


def verdict(result, under_ci):
    """The run's exit status, and what to say of it ("" for nothing)."""
    if not result.wasSuccessful():
        return 1, ""
    if result.testsRun == 0:
        return 1, "no test ran"
    if not result.checked:
        return 1, "every test was skipped: nothing was checked"
    if result.skipped:
        skips = "".join(f"\n  {test.id()}: {reason}" for test, reason in result.skipped)
        if under_ci:
            return 1, f"with CI set, nothing may be skipped, and these were:{skips}"
        return SKIPPED, f"skipped, and so not checked here:{skips}"
    return 0, ""


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-k", dest="kept", action="append", default=[], metavar="PATTERN")
    parser.add_argument("-x", dest="left_out", action="append", default=[], metavar="PATTERN")
    parser.add_argument("names", nargs="+", metavar="NAME")
    args = parser.parse_args(argv)

    sys.path[:0] = IMPORTED_FROM
    loader = unittest.TestLoader()
    tests = list(each_test(loader.loadTestsFromNames(args.names)))
    # What failed to load is shown as it failed, not as a pattern that
    # matched nothing.
    if loader.errors:
        print("".join(loader.errors), flush=True)
        print("unittest_run.py: not every NAME could be loaded (above)", flush=True)
        return 1
    chosen, problems = selection(tests, args.names, args.kept, args.left_out,
                                 os.environ.get("ALTSUM_TESTS_K", "").split())
    if problems:
        print("".join(f"unittest_run.py: {problem}\n" for problem in problems), end="", flush=True)
        return 1
    suite = unittest.TestSuite(chosen)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=Result).run(suite)
    status, message = verdict(result, bool(os.environ.get("CI")))
    if message:
        print(f"unittest_run.py: {message}", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
