# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The suite itself, on stand-ins for the program: that a wrong byte fails
showing both bytes, a hung program fails within the time limit naming what
it waited for, a missing tmux is a skip that CI does not accept, and Wine's
failures are run again only in the narrow cases where they are Wine's.

ALTSUM_E2E_PROGRAM names the real program, for the cases that need one
that behaves."""
import contextlib
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

from e2e import program, terminal
from e2e.program import NO_NUMBER, PROMPT, Outcome, error_line

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNNER = os.path.join(TESTS, "unittest_run.py")


def stand_in(folder, name, script):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write("#!/bin/sh\n" + script)
    os.chmod(path, 0o755)
    return path


def suite(command, *names, environment=None, time_limit=20):
    """Starts the suite, its output captured, on the program command."""
    env = {**os.environ, "ALTSUM_E2E_C_LIBRARY": "glibc", "ALTSUM_E2E_PROGRAM": command,
           "ALTSUM_E2E_TIME_LIMIT": str(time_limit), **(environment or {})}
    env.pop("CI", None)
    env.update(environment or {})
    return subprocess.Popen([sys.executable, RUNNER, *names], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, start_new_session=True)


def outcome_of(process, seconds):
    """The suite's status and output, once it has ended, as it must within
    seconds."""
    try:
        out, _ = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the suite did not end within {seconds} s") from None
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, 9)
    return process.returncode, out.decode(errors="replace")


def budget(seconds):
    """The suite's time limit, for a test that runs the suite's own code: its
    waits start anew."""
    return {"TIME_LIMIT": seconds, "_started": time.monotonic()}


class WrongBytes(unittest.TestCase):
    def test_fail_showing_the_expected_and_the_actual_bytes_whole_with_their_escapes(self):
        wrong_output = (b"Enter the value for n: \nSum of the first n terms= 4, and more than "
                        b"enough besides for unittest to shorten it")
        with tempfile.TemporaryDirectory() as folder:
            wrong = stand_in(folder, "wrong", f"printf '{wrong_output.decode()}'\n")
            status, out = outcome_of(suite(wrong, "e2e.test_dialogue.Numbers.test_five"), 20)
        self.assertEqual(status, 1, out)
        self.assertIn(f"standard output: expected {program.result_output('3')!r}, "
                      f"got {wrong_output!r}\n", out)

    def test_are_seen_at_once_not_after_a_wait(self):
        """A read for what the program must write stops at the first byte
        that cannot become it, though the program goes on."""
        reader, writer = os.pipe()
        try:
            os.write(writer, b"Enter n: ")
            with mock.patch.multiple(program, **budget(40)):
                began = time.monotonic()
                got = program.read_expecting(reader, PROMPT)
                waited = time.monotonic() - began
        finally:
            os.close(reader)
            os.close(writer)
        self.assertEqual(got, b"Enter n: ")
        self.assertLess(waited, program.patience() / 2, "it waited for more")


class Hangs(unittest.TestCase):
    LIMIT = 8

    def test_fail_within_the_limit_naming_what_was_waited_for(self):
        """Each stand-in hangs, after the prompt or before it, as a copy of
        sleep of its own; the two runs go side by side, as they mostly
        wait."""
        with tempfile.TemporaryDirectory() as folder:
            runs = {}
            for name, before in (("silent", ""), ("prompt", "printf 'Enter the value for n: '\n")):
                sleep = os.path.join(folder, f"{name}-sleep")
                with open("/bin/sleep", "rb") as original, open(sleep, "wb") as copy:
                    copy.write(original.read())
                os.chmod(sleep, 0o755)
                hung = stand_in(folder, name, f"{before}exec {shlex.quote(sleep)} 3600\n")
                runs[name] = (sleep, time.monotonic(), suite(
                    hung, "e2e.test_dialogue", "e2e.test_streams", "e2e.test_terminal",
                    "e2e.test_generated", time_limit=self.LIMIT))
            for name, (sleep, began, process) in runs.items():
                with self.subTest(name):
                    try:
                        self.expect_a_failure_in_time(process, began, sleep)
                    finally:
                        subprocess.run(["pkill", "-KILL", "-f", sleep], check=False)

    def expect_a_failure_in_time(self, process, began, sleep):
        status, out = outcome_of(process, self.LIMIT * 2)
        took = time.monotonic() - began
        left = subprocess.run(["pgrep", "-f", sleep], capture_output=True, check=False)
        self.assertEqual(left.stdout, b"", "the suite left the program running")
        self.assertEqual(status, 1, out)
        self.assertIn("the program neither ended nor closed its outputs for", out)
        self.assertLessEqual(took, self.LIMIT, f"the suite took {took:.1f} s")
        waits = [int(ms) for ms in re.findall(r" for (\d+) ms", out)]
        self.assertTrue(waits, out)
        self.assertLessEqual(max(waits), self.LIMIT * 1000 / 4,
                             "no wait may last more than a quarter of the limit")


class Skips(unittest.TestCase):
    """Without tmux the console cases are skipped, saying why: a visible skip
    here, a failure with CI set, and a failure where nothing else ran."""

    def run_without_tmux(self, *selection, ci=False):
        with tempfile.TemporaryDirectory() as empty:
            environment = {"PATH": empty, **({"CI": "true"} if ci else {})}
            return outcome_of(suite(os.environ["ALTSUM_E2E_PROGRAM"], *selection,
                                    environment=environment), 30)

    def test_a_missing_tmux(self):
        selection = ("-k", "Console.test_in_a_terminal_shows_the_dialogue",
                     "-k", "LinuxConsole.test_shows_prompt_typed_number", "e2e.test_terminal")
        for ci, expected_status, says in ((False, 77, "skipped, and so not checked here"),
                                          (True, 1, "with CI set, nothing may be skipped")):
            with self.subTest(ci=ci):
                status, out = self.run_without_tmux(*selection, ci=ci)
                self.assertEqual(status, expected_status, out)
                self.assertIn(says, out)
                self.assertIn("tmux is not installed (apt-get install tmux)", out)
                self.assertIn("test_shows_prompt_typed_number_empty_line_and_result"
                              " (e2e.test_terminal.LinuxConsole", out)

    def test_a_run_of_skipped_cases_alone(self):
        status, out = self.run_without_tmux("e2e.test_terminal.Console")
        self.assertEqual(status, 1, out)
        self.assertIn("every test was skipped: nothing was checked", out)


class WineRetries(unittest.TestCase):
    def test_runs_again_only_what_wine_started_without_its_streams(self):
        """A failure made once more could pass the second time and hide a
        fault: only a run that wrote nothing and exited 1, with all its
        streams the test's pipes, under Wine."""
        lost = Outcome(b"", b"", 1)
        self.assertTrue(program.wine_lost_the_streams(lost, True, True))
        for outcome, all_on_pipes, under_wine in (
                (lost, True, False),
                (lost, False, True),
                (Outcome(b"", error_line(NO_NUMBER), 1), True, True),
                (Outcome(PROMPT, b"", 1), True, True),
                (Outcome(b"", b"", 2), True, True)):
            with self.subTest(outcome=outcome, all_on_pipes=all_on_pipes, under_wine=under_wine):
                self.assertFalse(program.wine_lost_the_streams(outcome, all_on_pipes, under_wine))

    def test_a_run_is_made_again_only_when_wine_lost_its_streams(self):
        with tempfile.TemporaryDirectory() as folder:
            runs = os.path.join(folder, "runs")
            silent = stand_in(folder, "silent", f"echo >>{shlex.quote(runs)}\nexit 1\n")
            cases = [("msvcrt", {}, 2), ("glibc", {}, 1), ("msvcrt", {"stdin": subprocess.DEVNULL}, 1)]
            for c_library, streams, expected_runs in cases:
                with self.subTest(c_library=c_library, streams=streams), \
                        mock.patch.multiple(program, C_LIBRARY=c_library, COMMAND=[silent],
                                            **budget(20)):
                    with contextlib.suppress(FileNotFoundError):
                        os.remove(runs)
                    program.run(b"5\n", **streams)
                    with open(runs, encoding="ascii") as file:
                        self.assertEqual(len(file.readlines()), expected_runs)

    def test_a_console_window_is_made_again_once_and_only_when_it_showed_nothing(self):
        missing = terminal.tmux_missing()
        if missing:
            self.skipTest(missing)
        cases = [("true", True, 2), ("true", False, 1), ("echo shown", True, 1)]
        for command, windows, expected_starts in cases:
            with self.subTest(command=command, windows=windows), \
                    mock.patch.multiple(program, **budget(8)), \
                    terminal.Console(command, windows) as console:
                console.exit_status()
                console.shows(PROMPT.decode(), "23,0\n")
                self.assertEqual(console.starts, expected_starts, "how often the window was made")
