# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The installer's Wine test makes a run through PATH once more only when
Wine's cmd could not start the program (ShellExecuteEx failed: Internal
error): any other failure is the program's, and fails at once, as does a
second failure."""
import unittest

from package.release import Fault
from package.wine import WINE_COULD_NOT_START, made_again_if_wine_failed

PASSED = (None, "Sum of the first n terms = 3")
WINE_FAILED = ("it exited 1", f"{WINE_COULD_NOT_START}\n")
PROGRAM_FAILED = ("it exited 1 writing 'Sum = 4'", "Sum = 4")


class MadeAgain(unittest.TestCase):

    def outcome(self, runs):
        """What made_again_if_wine_failed makes of RUNS, the outcomes of each
        run in turn: the Fault's reason (None for none), the runs made, and
        what it said."""
        left, said = list(runs), []

        def run_once():
            return left.pop(0)
        try:
            made_again_if_wine_failed(run_once, said.append)
            reason = None
        except Fault as fault:
            reason = str(fault)
        return reason, len(runs) - len(left), said

    def test_runs(self):
        again = ["Wine could not start altsum from cmd: running the cases once more"]
        for what, runs, expected in [
            ("a run that passes", [PASSED], (None, 1, [])),
            ("Wine's failure, then a pass", [WINE_FAILED, PASSED], (None, 2, again)),
            ("Wine's failure twice", [WINE_FAILED, WINE_FAILED], ("altsum, run through PATH: it exited 1", 2, again)),
            ("the program's failure, which a second run would pass", [PROGRAM_FAILED, PASSED],
             ("altsum, run through PATH: it exited 1 writing 'Sum = 4'", 1, [])),
            ("Wine's failure, then the program's", [WINE_FAILED, PROGRAM_FAILED],
             ("altsum, run through PATH: it exited 1 writing 'Sum = 4'", 2, again)),
        ]:
            with self.subTest(what):
                self.assertEqual(self.outcome(runs), expected)


if __name__ == "__main__":
    unittest.main()
