# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The comparisons that the packaging check makes of the distributions'
builds (distributions.py), on small fixtures: each passes where the build
did what it must, and fails, saying why, where a fault is put in."""
import json
import os
import tempfile
import unittest
from pathlib import Path

from package import distributions
from package.fixtures import assert_verdicts

CTEST_OUTPUT = """\
      Start  5: e2e.dialogue
 1/4 Test  #5: e2e.dialogue .....................   Passed    0.34 sec
 2/4 Test  #7: e2e.terminal .....................***Skipped   0.66 sec
5: test_unit (unit) ... ok
 3/4 Test  #1: unit .............................***Failed    0.02 sec
 4/4 Test  #4: variants_use_their_widths ........***Timeout  60.01 sec
"""

LAST_TEST_LOG = """\
2/4 Testing: e2e.terminal
2/4 Test: e2e.terminal
Output:
----------------------------------------------------------
test_prompt (e2e.test_terminal.Console.test_prompt) ... skipped 'tmux is not installed'
unittest_run.py: skipped, and so not checked here:
  e2e.test_terminal.Console.test_prompt: tmux is not installed (apt-get install tmux)
  e2e.test_terminal.Console.test_typed: tmux is not installed (apt-get install tmux)
<end of output>
Test time =   0.66 sec
----------------------------------------------------------
Test Skipped.
"e2e.terminal" end time: Jan 03 11:43 UTC
3/4 Testing: unit
3/4 Test: unit
Output:
----------------------------------------------------------
  unit.case: not a skip of e2e.terminal
<end of output>
"unit" end time: Jan 03 11:43 UTC
"""

GIVEN = "-O2 -g -Wp,-D_FORTIFY_SOURCE=3"


class Verdicts(unittest.TestCase):

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix="altsum-fixture-")
        self.addCleanup(work.cleanup)
        self.work = Path(work.name)

    def test_ctest_results_are_read_verdict_by_verdict(self):
        self.assertEqual(distributions.test_results(CTEST_OUTPUT),
                         {"e2e.dialogue": "Passed", "e2e.terminal": "Skipped", "unit": "Failed",
                          "variants_use_their_widths": "Timeout"})

    def test_skip_reasons_are_those_of_the_test(self):
        log = self.work / "LastTest.log"
        log.write_text(LAST_TEST_LOG, encoding="utf-8")
        self.assertEqual(distributions.skip_reasons(distributions.test_output(log, "e2e.terminal")),
                         ["tmux is not installed (apt-get install tmux)"])
        self.assertEqual(distributions.test_output(log, "e2e.streams"), "")
        self.assertEqual(distributions.test_output(log, "unit"), "  unit.case: not a skip of e2e.terminal\n")

    def test_all_passed(self):
        expected = ["unit", "e2e.terminal"]
        named = {"e2e.terminal": "unittest_run.py: skipped:\n  e2e.Console.test_a: tmux is not installed "
                                 "(apt-get install tmux)\n"}
        assert_verdicts(self, distributions.all_passed, [
            ("every test passed", ("b", {"unit": "Passed", "e2e.terminal": "Passed"}, expected, {}), None),
            ("a skip that names its package", ("b", {"unit": "Passed", "e2e.terminal": "Skipped"}, expected, named),
             None),
            ("a test not found", ("b", {"unit": "Passed"}, expected, {}), r"^b: tests not found: e2e\.terminal "),
            ("a test beyond the program's", ("b", {"unit": "Passed", "e2e.terminal": "Passed", "checks.lint": "Passed"},
                                             expected, {}), r"ran tests beyond the program's: checks\.lint$"),
            ("a failure", ("b", {"unit": "Failed", "e2e.terminal": "Passed"}, expected,
                           {"unit": "[ RUN ] sum.five\nexpected 3, got 4\n\n-----\nRan 1 test in 0.001s\n\n"
                                    "FAILED (failures=1)\n"}),
             r"not every test passed: unit Failed: \[ RUN \] sum\.five\n    expected 3, got 4$"),
            ("a skip without a package", ("b", {"unit": "Passed", "e2e.terminal": "Skipped"}, expected,
                                          {"e2e.terminal": "  e2e.Console.test_a: no terminal here\n"}),
             r"e2e\.terminal Skipped: no terminal here$"),
            ("a skip that says nothing", ("b", {"unit": "Passed", "e2e.terminal": "Skipped"}, expected, {}),
             r"e2e\.terminal Skipped$"),
        ])

    def compile_commands(self, *commands):
        path = self.work / f"compile_commands_{len(list(self.work.iterdir()))}.json"
        path.write_text(json.dumps([{"directory": "/b", "command": command, "file": file}
                                    for file, command in commands]), encoding="utf-8")
        return path

    def test_flags_kept(self):
        main, avx2 = "/s/src/main.cpp", "/s/src/sum_avx2.cpp"
        ours = "-fstack-protector-strong -Wformat -Werror=format-security -fcf-protection"
        right = self.compile_commands((main, f"c++ {GIVEN} {ours} -o m.o -c {main}"),
                                      (avx2, f"c++ {GIVEN} {ours} -O3 -mavx2 -o a.o -c {avx2}"),
                                      ("/s/tests/sum_test.cpp", "c++ -O0 -c /s/tests/sum_test.cpp"))
        assert_verdicts(self, distributions.flags_kept, [
            ("the flags given, the hardening and the variant's -O3", ("b", right, GIVEN), None),
            ("a flag given dropped", ("b", self.compile_commands((main, f"c++ -O2 -Wp,-D_FORTIFY_SOURCE=3 -c {main}")),
                                      GIVEN), r"main\.cpp is compiled without the flags given"),
            ("the flags given out of order",
             ("b", self.compile_commands((main, f"c++ -g -O2 -Wp,-D_FORTIFY_SOURCE=3 -c {main}")), GIVEN),
             r"without the flags given"),
            ("a CPU of its own", ("b", self.compile_commands((main, f"c++ {GIVEN} -march=native -c {main}")), GIVEN),
             r"main\.cpp is compiled with -march=native over the flags given"),
            ("an optimisation level of its own beyond the variants",
             ("b", self.compile_commands((main, f"c++ {GIVEN} -O3 -c {main}")), GIVEN), r"with -O3 over"),
            ("warnings made errors", ("b", self.compile_commands((main, f"c++ {GIVEN} -Werror -c {main}")), GIVEN),
             r"with -Werror over"),
            ("a _FORTIFY_SOURCE over the flags' own",
             ("b", self.compile_commands((main, f"c++ -D_FORTIFY_SOURCE=2 {GIVEN} -c {main}")), GIVEN),
             r"with -D_FORTIFY_SOURCE=2 over"),
            ("no command of the program", ("b", self.compile_commands(("/s/tests/t.cpp", "c++ -c t.cpp")), GIVEN),
             r"no compile command of src/"),
        ])

    def test_no_fortify_warning(self):
        assert_verdicts(self, distributions.no_fortify_warning, [
            ("flags in the commands, no warning", ("b", f"/usr/bin/c++ {GIVEN} -D_FORTIFY_SOURCE=2 -c x.cpp\n"), None),
            ("GCC's redefinition", ("b", '<command-line>: warning: "_FORTIFY_SOURCE" redefined\n'),
             r'^b: 1 warnings about _FORTIFY_SOURCE, the first: <command-line>: warning: "_FORTIFY_SOURCE" redefined$'),
            ("Clang's", ("b", "<command line>:1:9: warning: '_FORTIFY_SOURCE' macro redefined [-Wmacro-redefined]\n"),
             r"macro redefined"),
            ("glibc's, unoptimised", ("b", "features.h:412:4: warning: #warning _FORTIFY_SOURCE requires "
                                           "compiling with optimization (-O) [-Wcpp]\n"), r"requires compiling"),
        ])

    def test_same_tree(self):
        root = self.work / "root"
        for path, mode in distributions.installed_tree("usr", licence=False).items():
            target = root / path
            if path.endswith("/"):
                target.mkdir(parents=True, exist_ok=True)
            else:
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text("")
            os.chmod(target, int(mode, 8))
        expected = distributions.installed_tree("usr", licence=False)
        assert_verdicts(self, distributions.same_tree, [
            ("the tree expected", ("b", distributions.tree(root), expected), None),
            ("without the licence where it is expected",
             ("b", distributions.tree(root), distributions.installed_tree("usr", licence=True)),
             r"lacks \['usr/share/licenses/', 'usr/share/licenses/altsum/', 'usr/share/licenses/altsum/LICENSE'\]"),
        ])
        os.chmod(root / "usr" / "share", 0o700)
        (root / "usr" / "share" / "doc" / "altsum" / "LICENSE").write_text("")
        assert_verdicts(self, distributions.same_tree, [
            ("a folder made under umask 077, a file besides", ("b", distributions.tree(root), expected),
             r"holds \['usr/share/doc/altsum/LICENSE'\] besides, and has \['usr/share/ 0700 \(not 0755\)'\]"),
        ])


if __name__ == "__main__":
    unittest.main()
