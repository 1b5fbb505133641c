# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The tests' one rule for a run that Wine, rarely, fails in a way of its
own, and what tells each kind of run's failure by Wine from a failure of
the program or of the installer.

The rule: such a run is made once more, saying why, and once only; the
second run's outcome stands, whatever it is, so that a program that fails
in Wine's way itself fails both runs. Each condition is narrow, as a
failure made once more could pass the second time and hide a fault."""

# What Wine's cmd says, rarely, in place of the program's output, when it
# could not start it.
WINE_COULD_NOT_START = "ShellExecuteEx failed: Internal error"
# What Wine says (its channel err+winediag) when a program's windows cannot
# be made: rarely, on a busy machine, as its explorer was too slow to start
# on a Wine server just started.
WINE_MADE_NO_WINDOW = "Application tried to create a window, but no driver could be loaded."


def made_again_if_wine_failed(run_once, wine_failed, say):
    """The outcome of RUN_ONCE(); or, where WINE_FAILED(outcome) tells how
    Wine failed that run (a phrase; None where it did not), the outcome of a
    second run, with SAY told so, in a line of the test's log."""
    outcome = run_once()
    how = wine_failed(outcome)
    if how:
        say(f"{how}: running it once more")
        outcome = run_once()
    return outcome


def lost_the_streams(outcome, all_on_pipes, under_wine):
    """For a run of the program (an outcome with out, err and status): Wine,
    rarely, starts a program without its standard streams, which then writes
    nothing anywhere and exits 1. The program never does that itself, as its
    prompt comes first and every failure ends with a message on standard
    error. Only a run with all three streams on the test's pipes can tell:
    what it wrote elsewhere is not seen, and what it read elsewhere it may
    have moved."""
    if (under_wine and all_on_pipes and outcome.out == b"" and outcome.err == b""
            and outcome.status == 1):
        return "the program wrote nothing and exited 1, as when Wine starts it without its standard streams"
    return None


def cmd_could_not_start(problem, said):
    """For runs of the program through Wine's cmd, which went wrong where
    PROBLEM says so (None: nothing did) and wrote SAID: Wine's cmd, rarely,
    cannot start the program, and says so in place of its output."""
    if problem is not None and WINE_COULD_NOT_START in said:
        return "Wine's cmd could not start altsum"
    return None


def msiexec_showed_nothing(window, installed, said=""):
    """For msiexec at the full UI level, whose first page is WINDOW (None:
    msiexec ended first), INSTALLED, whether altsum is installed once it
    ended, and SAID, what Wine wrote: Wine, rarely, ends msiexec at once,
    having shown nothing and installed nothing; or makes no window for its
    pages, saying so, and msiexec goes on without them. An msiexec that
    installed without its page, with no word from Wine, has failed."""
    if window is None and not installed:
        return "msiexec ended at once, showing nothing and installing nothing, as when Wine does not start it"
    if window is None and WINE_MADE_NO_WINDOW in said:
        return "Wine made no window for msiexec's pages, saying that no driver could be loaded"
    return None
