# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The program at a terminal: a console window in tmux, whose screen is what
a person sees (under Wine too), and a Linux pseudo-terminal, whose bytes are
what the program and the terminal wrote. At a terminal an error starts a
line of its own, whatever was typed before it."""
import os
import shlex
import signal
import tempfile

from e2e import program, terminal
from e2e.program import NO_NUMBER, OUT_OF_RANGE, PROMPT, READ_ERROR, RESULT_HEAD, error_text


def setUpModule():
    program.require_configuration()


# At a terminal whose input comes from elsewhere, the prompt's line is still
# open when an error comes, whatever the error.
# name, what standard input holds (None: it is the directory /), the message
# after "altsum: " (the reason of a read error is Linux's)
INPUT_ELSEWHERE = [
    ("letters", b"abc", NO_NUMBER),
    ("a number out of range", b"99999999999", OUT_OF_RANGE),
    ("a sign after a blank", b" -", NO_NUMBER),
    ("empty input", b"", NO_NUMBER),
    ("a directory", None, READ_ERROR + b": Is a directory"),
]

# The screen drops the blank that ends the prompt; the cursor shows it.
PROMPT_ON_SCREEN = PROMPT.decode().rstrip(" ")


class Console(program.Case):
    def setUp(self):
        missing = terminal.tmux_missing()
        if missing:
            self.skipTest(missing)
        self.windows = program.on_windows()

    def console(self, before="", after=""):
        return terminal.Console(terminal.in_window(before, after), self.windows)

    def expect_prompt(self, console):
        if not console.shows(PROMPT_ON_SCREEN, "23,0\n"):
            self.assert_screen(console.screen(), PROMPT_ON_SCREEN, "the prompt")
            self.assertEqual(console.cursor(), "23,0\n", "the cursor must stand behind the prompt")

    def test_in_a_terminal_shows_the_dialogue_and_leaves_the_cursor_behind_the_sum(self):
        with self.console() as console:
            self.expect_prompt(console)
            console.type("5 Enter")
            status = console.exit_status()
            self.assert_screen(console.screen(), (PROMPT + b"5\n\n" + RESULT_HEAD + b"3").decode())
            self.assertEqual(console.cursor(), "27,2\n",
                             "the cursor must stand right behind the sum")
            self.assertEqual(status, "0\n")

    def test_in_a_terminal_shows_an_error_on_a_line_of_its_own(self):
        """Whatever was typed before the input ended: nothing, or text that
        no Enter has ended, at the console's own end of input (Ctrl-D on
        Linux, twice where the first only hands over what was typed; Ctrl-Z
        and Enter on Windows, where the Enter has ended the line)."""
        windows = self.windows
        # keys for tmux, before the end of input; what the screen shows of them
        cases = [
            ("", " ^Z" if windows else "", NO_NUMBER),
            ("abc", " abc^Z" if windows else " abc", NO_NUMBER),
            ("+x", " +x^Z" if windows else " +x", NO_NUMBER),
            ("99999999999" if windows else "99999999999 C-d",
             " 99999999999^Z" if windows else " 99999999999", OUT_OF_RANGE),
        ]
        for typed, shown, message in cases:
            with self.subTest(typed=typed), self.console() as console:
                self.expect_prompt(console)
                console.type(typed + (" C-z Enter" if windows else " C-d"))
                status = console.exit_status()
                self.assert_screen(console.screen(),
                                   f"{PROMPT_ON_SCREEN}{shown}\n{error_text(message).decode()}")
                self.assertEqual(status, "1\n")

    def test_with_errors_elsewhere_ends_the_prompt_line_on_the_screen(self):
        """The line end that ends the prompt's line goes to the terminal, and
        the error alone to standard error."""
        with tempfile.TemporaryDirectory() as folder:
            errors = os.path.join(folder, "errors")
            with self.console(after=f"2>{shlex.quote(errors)}") as console:
                self.expect_prompt(console)
                console.type("C-z Enter" if self.windows else "C-d")
                self.assertEqual(console.exit_status(), "1\n")
                self.assertEqual(console.cursor(), "0,1\n", "the prompt's line must have ended")
            with open(errors, "rb") as file:
                self.assertEqual(file.read(), program.error_line(NO_NUMBER))

    def test_with_input_from_elsewhere_shows_an_error_on_a_line_of_its_own(self):
        for name, input, message in INPUT_ELSEWHERE:
            if input is None:
                console = self.console(after="</")
            else:
                console = self.console(f"printf %s {shlex.quote(input.decode())} | ")
            with self.subTest(name), console:
                status = console.exit_status()
                expected = f"{PROMPT_ON_SCREEN}\n{error_text(message).decode()}"
                shown = console.screen()
                if self.windows and input is None:
                    # The C library's reason for the failure is Wine's own.
                    expected = f"{PROMPT_ON_SCREEN}\n{error_text(READ_ERROR).decode()}: "
                    shown = shown[:len(expected)]
                self.assert_screen(shown, expected)
                self.assertEqual(status, "1\n")


class LinuxConsole(program.Case):
    def test_shows_prompt_typed_number_empty_line_and_result(self):
        # The Enter key sends a carriage return.
        screen, status = terminal.run_at_terminal(b"5\r")
        self.assertEqual(screen, PROMPT + b"5\r\n\r\n" + RESULT_HEAD + b"3")
        self.assertEqual(status, 0)

    def test_ctrl_c_at_the_prompt_ends_the_program_by_sigint(self):
        """As it ends other tools: no message and no result, and a shell
        shows status 130."""
        screen, status = terminal.run_at_terminal(b"\x03")
        self.assertTrue(screen.startswith(PROMPT), screen)
        self.assertNotIn(b"altsum", screen)
        self.assertNotIn(RESULT_HEAD, screen)
        self.assertEqual(status, -signal.SIGINT, "the program must end by SIGINT")

    def test_shows_an_error_on_a_line_of_its_own(self):
        """Whatever was typed on the prompt's line; when Enter has ended that
        line, no empty line comes between. Ctrl-D hands over what was typed,
        and ends the input only on its own."""
        # name, keys, what comes between the prompt and the error
        cases = [
            ("Ctrl-D at the prompt", b"\x04", b"\r\n", NO_NUMBER),
            ("Enter, then Ctrl-D", b"\r\x04", b"\r\n", NO_NUMBER),
            ("blanks, then Ctrl-D twice", b"  \x04\x04", b"  \r\n", NO_NUMBER),
            ("letters, then Enter", b"abc\r", b"abc\r\n", NO_NUMBER),
            ("letters, then Ctrl-D", b"abc\x04", b"abc\r\n", NO_NUMBER),
            ("a sign and a letter, then Ctrl-D", b"+x\x04", b"+x\r\n", NO_NUMBER),
            ("too many digits, then Ctrl-D twice", b"99999999999\x04\x04", b"99999999999\r\n",
             OUT_OF_RANGE),
            ("too many digits, then Enter", b"99999999999\r", b"99999999999\r\n", OUT_OF_RANGE),
        ]
        for name, keys, shown, message in cases:
            with self.subTest(name):
                screen, status = terminal.run_at_terminal(keys)
                self.assertEqual(screen, PROMPT + shown + error_text(message) + b"\r\n")
                self.assertEqual(status, 1)

    def test_with_errors_elsewhere_ends_the_prompt_line_on_the_terminal(self):
        """The prompt's line is ended on the terminal, and standard error
        receives the error line alone."""
        for name, keys, echoed in (("Ctrl-D at the prompt", b"\x04", b""),
                                   ("letters, then Ctrl-D", b"abc\x04", b"abc")):
            with self.subTest(name), tempfile.TemporaryFile() as errors:
                screen, status = terminal.run_at_terminal(keys, stderr=errors)
                errors.seek(0)
                self.assertEqual(screen, PROMPT + echoed + b"\r\n")
                self.assertEqual(errors.read(), program.error_line(NO_NUMBER))
                self.assertEqual(status, 1)

    def test_with_input_from_elsewhere_shows_an_error_on_a_line_of_its_own(self):
        for name, input, message in INPUT_ELSEWHERE:
            with self.subTest(name), tempfile.TemporaryFile() as file:
                if input is None:
                    stdin = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
                else:
                    file.write(input)
                    file.seek(0)
                    stdin = file.fileno()
                try:
                    screen, status = terminal.run_at_terminal(b"", stdin=stdin)
                finally:
                    if input is None:
                        os.close(stdin)
                self.assertEqual(screen, PROMPT + b"\r\n" + error_text(message) + b"\r\n")
                self.assertEqual(status, 1)

    def test_write_errors_to_a_terminal_that_has_gone_are_reported_with_status_1(self):
        """A terminal whose other end has gone refuses every write with EIO:
        the result cannot reach it. The terminal is not the program's
        controlling one, so no hang-up signal ends the program first."""
        gone, program_side = os.openpty()
        try:
            with program.started(stdout=program_side) as process:
                os.close(program_side)
                program_side = None
                self.assertEqual(program.read_expecting(gone, PROMPT), PROMPT)
                os.close(gone)
                gone = None
                outcome = program.finish(process, b"5\n")
        finally:
            for fd in (gone, program_side):
                if fd is not None:
                    os.close(fd)
        self.assertEqual(outcome.err, program.error_line(
            program.WRITE_ERROR + b": " + program.io_error_reason()))
        self.assertEqual(outcome.status, 1)
