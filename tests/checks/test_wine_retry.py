# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The one rule for a run that Wine failed (tests/wine_retry.py), with the
condition of each kind of run that it makes again: a run of the program
through pipes, runs through Wine's cmd, and msiexec's first page. A run is
made once more only where its condition tells Wine's failure, saying so,
and once only; a failure of the program's, or of the installer's, stands
at once, and so does a second failure."""
import unittest

import wine_retry
from e2e.program import NO_NUMBER, PROMPT, Outcome, error_line

AGAIN = ": running it once more"
LOST = "the program wrote nothing and exited 1, as when Wine starts it without its standard streams"
NOT_STARTED = "Wine's cmd could not start altsum"
SHOWED_NOTHING = ("msiexec ended at once, showing nothing and installing nothing, as when Wine does "
                  "not start it")
NO_WINDOW = "Wine made no window for msiexec's pages, saying that no driver could be loaded"
# What Wine wrote when its explorer was too slow to start (WINEDEBUG
# -all,err+winediag).
SLOW_EXPLORER = ("0104:err:winediag:nodrv_CreateWindow Application tried to create a window, but no driver "
                 "could be loaded.\n0104:err:winediag:nodrv_CreateWindow L\"The explorer process failed to "
                 "start.\"\n")


def on_pipes_under_wine(outcome):
    return wine_retry.lost_the_streams(outcome, True, True)


def not_under_wine(outcome):
    return wine_retry.lost_the_streams(outcome, True, False)


def a_stream_elsewhere(outcome):
    return wine_retry.lost_the_streams(outcome, False, True)


def through_cmd(outcome):
    return wine_retry.cmd_could_not_start(*outcome)


def first_page(outcome):
    """OUTCOME: the first page's window (None: msiexec ended first),
    whether altsum was installed once it ended, and what Wine wrote."""
    return wine_retry.msiexec_showed_nothing(*outcome)


# A run of the program through pipes: its output, errors and status.
SUMMED = Outcome(PROMPT + b"\r\nSum of the first n terms= 3", b"", 0)
SILENT = Outcome(b"", b"", 1)
AN_ERROR = Outcome(PROMPT, error_line(NO_NUMBER), 1)
PROMPTED = Outcome(PROMPT, b"", 1)
STATUS_2 = Outcome(b"", b"", 2)
# Runs through cmd: what went wrong (None: nothing), and what they wrote.
PASSED = (None, "Sum of the first n terms= 3")
CMD_FAILED = ("it exited 1", f"{wine_retry.WINE_COULD_NOT_START}\n")
PROGRAM_FAILED = ("it exited 1 writing 'Sum = 4'", "Sum = 4")

RUNS = (
    # what, the condition, the outcome of each run in turn, how many runs are
    # made, whether one is made again, and the outcome that stands
    ("a run that passes", on_pipes_under_wine, [SUMMED], 1, None, SUMMED),
    ("a run that lost its streams, then passes", on_pipes_under_wine, [SILENT, SUMMED], 2, LOST, SUMMED),
    ("a run that lost its streams twice", on_pipes_under_wine, [SILENT, SILENT], 2, LOST, SILENT),
    ("a silent run, not under Wine", not_under_wine, [SILENT, SUMMED], 1, None, SILENT),
    ("a silent run with a stream not on the test's pipes", a_stream_elsewhere, [SILENT, SUMMED], 1, None, SILENT),
    ("an error, with its message", on_pipes_under_wine, [AN_ERROR, SUMMED], 1, None, AN_ERROR),
    ("a prompt, then status 1", on_pipes_under_wine, [PROMPTED, SUMMED], 1, None, PROMPTED),
    ("nothing written, status 2", on_pipes_under_wine, [STATUS_2, SUMMED], 1, None, STATUS_2),
    ("runs through cmd that pass", through_cmd, [PASSED], 1, None, PASSED),
    ("runs that pass, saying what cmd says when it fails", through_cmd,
     [(None, wine_retry.WINE_COULD_NOT_START), PASSED], 1, None, (None, wine_retry.WINE_COULD_NOT_START)),
    ("cmd's failure, then a pass", through_cmd, [CMD_FAILED, PASSED], 2, NOT_STARTED, PASSED),
    ("cmd's failure twice", through_cmd, [CMD_FAILED, CMD_FAILED], 2, NOT_STARTED, CMD_FAILED),
    ("the program's failure, which a second run would pass", through_cmd, [PROGRAM_FAILED, PASSED], 1, None,
     PROGRAM_FAILED),
    ("cmd's failure, then the program's", through_cmd, [CMD_FAILED, PROGRAM_FAILED], 2, NOT_STARTED,
     PROGRAM_FAILED),
    ("a first page", first_page, [("window", False)], 1, None, ("window", False)),
    ("msiexec ended at once, then its first page", first_page, [(None, False), ("window", False)], 2,
     SHOWED_NOTHING, ("window", False)),
    ("msiexec ended at once twice", first_page, [(None, False), (None, False)], 2, SHOWED_NOTHING,
     (None, False)),
    ("msiexec installed without its first page", first_page, [(None, True, ""), ("window", False)], 1, None,
     (None, True, "")),
    ("Wine made no window, and msiexec installed without it", first_page,
     [(None, True, SLOW_EXPLORER), ("window", False)], 2, NO_WINDOW, ("window", False)),
    ("Wine made no window twice", first_page, [(None, True, SLOW_EXPLORER), (None, True, SLOW_EXPLORER)], 2,
     NO_WINDOW, (None, True, SLOW_EXPLORER)),
    ("a first page, with Wine's word of a window it could not make", first_page,
     [("window", False, SLOW_EXPLORER)], 1, None, ("window", False, SLOW_EXPLORER)),
)


class MadeAgain(unittest.TestCase):

    def test_runs(self):
        for what, condition, outcomes, runs, again, stands in RUNS:
            with self.subTest(what):
                left, said = list(outcomes), []
                outcome = wine_retry.made_again_if_wine_failed(lambda: left.pop(0), condition, said.append)
                self.assertEqual((len(outcomes) - len(left), said, outcome),
                                 (runs, [again + AGAIN] if again else [], stands),
                                 "the runs made, what the log says, and the outcome that stands")


if __name__ == "__main__":
    unittest.main()
