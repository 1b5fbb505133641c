# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The suite itself, on stand-ins for the program: that a wrong byte fails
showing both bytes and the name of the text it expected, a screen that
differs fails showing both screens, at once, a hung program fails within
the time limit naming what it waited for, a missing tmux is a skip that CI
does not accept, Wine's failures are run again only in the narrow cases
where they are Wine's, and the generated test's model answers as the
tables do.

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

from e2e import program, terminal, test_dialogue, test_generated
from e2e.program import NO_NUMBER, PROMPT, error_line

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
    env.pop("ALTSUM_TESTS_K", None)
    env.update(environment or {})
    return subprocess.Popen([sys.executable, RUNNER, *names], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, start_new_session=True)


def outcome_of(process, seconds):
    """The suite's status and output, once it has ended, as it must within
    seconds; a suite that did not is ended, and what it wrote shown."""
    try:
        out, _ = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        out, _ = process.communicate()
        raise AssertionError(f"the suite did not end within {seconds} s; it wrote:\n"
                             f"{out.decode(errors='replace')}") from None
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

    def test_name_the_text_of_program_py_that_the_program_did_not_write(self):
        """The first byte that differs lies in that text: a changed message
        names where the suite spells it."""
        changed_message = b"altsum: expected a number\n"
        changed_prompt = b"Enter n: \nSum of the first n terms= 3"
        # the stand-in's script, the case, and what the case must say
        cases = [
            (f"printf '{PROMPT.decode()}'; printf '{changed_message.decode()}' >&2; exit 1",
             "e2e.test_dialogue.Errors.test_two_signs",
             f"standard error: expected {error_line(NO_NUMBER)!r}, got {changed_message!r}; "
             "the text where they differ is NO_NUMBER in tests/e2e/program.py\n"),
            (f"printf '{changed_prompt.decode()}'", "e2e.test_dialogue.Numbers.test_five",
             f"standard output: expected {program.result_output('3')!r}, got "
             f"{changed_prompt!r}; the text where they differ is PROMPT in "
             "tests/e2e/program.py\n"),
        ]
        for script, case, says in cases:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                status, out = outcome_of(suite(stand_in(folder, "wrong", script + "\n"), case), 20)
                self.assertEqual(status, 1, out)
                self.assertIn(says, out)

    def test_on_a_screen_fail_showing_both_screens_whole(self):
        missing = terminal.tmux_missing()
        if missing:
            self.skipTest(missing)
        script = ("printf 'Enter the value for n: '; read n\n"
                  "printf '\\nSum of the first n terms= 4'\n")
        with tempfile.TemporaryDirectory() as folder:
            status, out = outcome_of(suite(
                stand_in(folder, "wrong", script), "e2e.test_terminal.Console."
                "test_in_a_terminal_shows_the_dialogue_and_leaves_the_cursor_behind_the_sum"), 20)
        self.assertEqual(status, 1, out)
        self.assertIn("AssertionError: the screen: expected\n  |Enter the value for n: 5\n  |\n"
                      "  |Sum of the first n terms= 3\ngot\n  |Enter the value for n: 5\n  |\n"
                      "  |Sum of the first n terms= 4\n", out)

    def test_on_a_screen_are_seen_at_once_not_after_a_wait(self):
        """A wait for a screen stops once the screen shows what cannot become
        it, though the program goes on."""
        missing = terminal.tmux_missing()
        if missing:
            self.skipTest(missing)
        with mock.patch.multiple(program, **budget(40)), \
                terminal.Console("printf 'Enter n: '; exec sleep 60", False) as console:
            began = time.monotonic()
            shown = console.shows(PROMPT.decode(), "23,0\n")
            waited = time.monotonic() - began
            self.assertFalse(shown, "it took 'Enter n:' for the prompt")
            self.assertEqual(console.screen(), "Enter n:")
            self.assertLess(waited, program.patience() / 2, "it waited for more")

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
                half_of_patience = program.patience() / 2
        finally:
            os.close(reader)
            os.close(writer)
        self.assertEqual(got, b"Enter n: ")
        self.assertLess(waited, half_of_patience, "it waited for more")


class Hangs(unittest.TestCase):
    LIMIT = 8

    def test_fail_within_the_limit_naming_what_was_waited_for(self):
        """Each stand-in hangs, after the prompt or before it, in a copy of
        sleep of its own, which it starts and waits for, as a child of the
        program would hang; the runs go side by side, as they mostly wait.
        The cases at a pseudo-terminal come after others have used up the
        time, and so run once more on their own."""
        prompt = "printf 'Enter the value for n: '\n"
        every_module = ("e2e.test_dialogue", "e2e.test_streams", "e2e.test_terminal",
                        "e2e.test_generated")
        ends_not = "the program neither ended nor closed its outputs for"
        # name, what the stand-in does before it hangs, what the suite runs,
        # and what it must say
        cases = [("silent", "", every_module, ends_not),
                 ("prompt", prompt, every_module, ends_not),
                 ("prompt at a terminal", prompt, ("e2e.test_terminal.LinuxConsole",),
                  "the program did not end for")]
        with tempfile.TemporaryDirectory() as folder:
            runs = []
            for number, (name, before, names, says) in enumerate(cases):
                sleep = os.path.join(folder, f"{number}-sleep")
                with open("/bin/sleep", "rb") as original, open(sleep, "wb") as copy:
                    copy.write(original.read())
                os.chmod(sleep, 0o755)
                # Not its last command, sleep is the shell's child.
                hung = stand_in(folder, str(number),
                                f"{before}{shlex.quote(sleep)} 3600\nexit 1\n")
                runs.append((name, says, sleep, time.monotonic(),
                             suite(hung, *names, time_limit=self.LIMIT)))
            for name, says, sleep, began, process in runs:
                with self.subTest(name):
                    try:
                        self.expect_a_failure_in_time(process, began, sleep, says)
                    finally:
                        subprocess.run(["pkill", "-KILL", "-f", sleep], check=False)

    def expect_a_failure_in_time(self, process, began, sleep, says):
        status, out = outcome_of(process, self.LIMIT * 2)
        took = time.monotonic() - began
        left = subprocess.run(["pgrep", "-f", sleep], capture_output=True, check=False)
        self.assertEqual(left.stdout, b"", "the suite left the program running")
        self.assertEqual(status, 1, out)
        self.assertIn(says, out)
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
    """How the suite uses the one rule for a run that Wine failed
    (wine_retry.py, whose table in tests/checks/test_wine_retry.py holds it
    to its conditions): which runs it applies to, and its console's windows,
    which it makes again its own way."""

    def test_a_run_is_made_again_only_when_wine_lost_its_streams(self):
        with tempfile.TemporaryDirectory() as folder:
            runs = os.path.join(folder, "runs")
            silent = stand_in(folder, "silent", f"echo >>{shlex.quote(runs)}\nexit 1\n")
            elsewhere = [{stream: subprocess.DEVNULL} for stream in ("stdin", "stdout", "stderr")]
            cases = [("msvcrt", {}, 2), ("glibc", {}, 1)] + [
                ("msvcrt", streams, 1) for streams in elsewhere + [{"close_stdout": True}]]
            for c_library, streams, expected_runs in cases:
                with self.subTest(c_library=c_library, streams=streams), \
                        mock.patch.multiple(program, C_LIBRARY=c_library, COMMAND=[silent],
                                            **budget(20)):
                    with contextlib.suppress(FileNotFoundError):
                        os.remove(runs)
                    program.run(b"5\n", **streams)
                    with open(runs, encoding="ascii") as file:
                        self.assertEqual(len(file.readlines()), expected_runs, "how often it ran")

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


class GeneratedModel(unittest.TestCase):
    """The model of the generated test is held to the dialogue's tables, and
    its inputs to what the model must be tried on: C's white space, as
    Python's bytes know it, and the ends of the 32-bit range."""

    def test_answers_each_row_of_the_tables_as_the_row_does(self):
        rows = [(name, input, (program.result_output(result), b"", 0))
                for name, input, result in test_dialogue.NUMBERS]
        rows += [(name, input, (PROMPT, error_line(message), 1))
                 for name, input, message in test_dialogue.ERRORS]
        for name, input, answer in rows:
            with self.subTest(name):
                got = test_generated.expected(input)
                if got != answer:
                    shown = f"{input[:40]!r}{' and more' if len(input) > 40 else ''}"
                    self.fail(f"the model answers {shown} with {got}, the table with {answer}")

    def test_is_tried_on_every_kind_of_white_space_and_the_ends_of_the_range(self):
        inputs = test_generated.inputs()
        white_space = bytes(byte for byte in range(256) if bytes([byte]).isspace())
        before_numbers = bytes(sorted({byte for before, _, _ in inputs for byte in before}))
        self.assertEqual(before_numbers, white_space, "the white space before the numbers")
        read = {test_generated.read(b"".join(parts)) for parts in inputs}
        for end in (-2**31, -2**31 - 1, 2**31):
            self.assertIn(end, read, "a number that the inputs must give")
