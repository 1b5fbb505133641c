# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The cases that need more than a row: arguments, the order of prompt and
input, input left open, and streams that fail: a closed, full or limited
standard output, a close that fails, an input that cannot be read, and the
memory that a long input takes. The Linux classes need Linux itself: its
errors, its accounting of memory, a preloaded library."""
import os
import tempfile

from e2e import program
from e2e.program import PROMPT, READ_ERROR, WRITE_ERROR, error_line, result_output


def setUpModule():
    program.require_configuration()


class Arguments(program.Case):
    def test_change_nothing(self):
        for args in (["--help"], ["-n", "9"], ["", "   "], ["7", "abc", "--", "-"]):
            with self.subTest(args=args):
                outcome = program.run(b"5\n", args)
                self.assertEqual(outcome.out, result_output("3"), "standard output")
                self.assertEqual(outcome.err, b"", "standard error")
                self.assertEqual(outcome.status, 0, "exit status")


class Prompt(program.Case):
    def test_is_written_before_any_input_is_given(self):
        with program.started() as process:
            before_input = program.read_expecting(process.stdout.fileno(), PROMPT)
            self.assertEqual(before_input, PROMPT)
            outcome = program.finish(process, b"5\n")
        self.assertEqual(before_input + outcome.out, result_output("3"))
        self.assertEqual(outcome.status, 0)


class InputLeftOpen(program.Case):
    def test_is_answered_once_the_number_ends(self):
        """On a pipe that stays open, the answer must come as soon as the
        number has ended, whatever character ends it."""
        for input in (b"5\r", b"5 ", b"5\n"):
            with self.subTest(input=input), program.started() as process:
                os.write(process.stdin.fileno(), input)
                answer = program.read_expecting(process.stdout.fileno(), result_output("3"),
                                                program.at_once())
                self.assertEqual(answer, result_output("3"))
                self.assertEqual(program.finish(process).status, 0)


class WriteErrors(program.Case):
    def test_at_the_prompt_end_the_run_before_any_input(self):
        """A prompt that cannot be written ends the run at once: nobody was
        asked for input, so none is waited for."""
        with open("/dev/full", "wb") as full:
            for streams, reason in (({"stdout": full}, b"No space left on device"),
                                    ({"close_stdout": True}, b"Bad file descriptor")):
                with self.subTest(reason=reason), program.started(**streams) as process:
                    expected = error_line(WRITE_ERROR + b": " + reason)
                    self.assertEqual(program.read_expecting(process.stderr.fileno(), expected,
                                                            program.at_once()), expected)
                    self.assertEqual(program.finish(process, b"5\n").status, 1)

    def test_of_the_result_are_reported_with_status_1(self):
        """The prompt fits in the file and the result does not, so the write
        that fails is the result's."""
        with tempfile.TemporaryFile() as file:
            outcome = program.run(b"5\n", stdout=file, file_size_limit=len(PROMPT))
            file.seek(0)
            self.assertEqual(file.read(), PROMPT)
        self.assertEqual(outcome.status, 1)
        self.assertTrue(outcome.err.startswith(b"altsum: write error: "), outcome.err)
        # The reason is the C library's; only Linux's are known here.
        if not program.on_windows():
            self.assertEqual(outcome.err, error_line(WRITE_ERROR + b": File too large"))


def expect_read_error(test, stdin, reason):
    outcome = program.run(stdin=stdin)
    test.assertEqual(outcome.out, PROMPT, "standard output")
    test.assertEqual(outcome.err, error_line(READ_ERROR + b": " + reason), "standard error")
    test.assertEqual(outcome.status, 1)


class ReadErrors(program.Case):
    def test_of_a_write_only_stdin_are_reported_with_status_1(self):
        with open("/dev/null", "wb") as write_only:
            expect_read_error(self, write_only, b"Bad file descriptor")


class LinuxReadErrors(program.Case):
    def test_are_reported_with_status_1(self):
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            expect_read_error(self, directory, b"Is a directory")
        finally:
            os.close(directory)


class LinuxWriteErrors(program.Case):
    def test_at_the_close_of_stdout_are_reported_with_status_1(self):
        """The close is where some file systems first tell of a lost write.
        The suite's environment names the NAME=VALUE entry that preloads
        close_fails.cpp into the program (LD_PRELOAD itself, or an emulator's
        way of passing it on); that library takes the errno to fail with from
        ALTSUM_FAILING_CLOSE_ERRNO."""
        if not program.FAILING_CLOSE_ENV:
            self.skipTest("ALTSUM_E2E_FAILING_CLOSE_ENV does not say how to make the close fail")
        for errno_value, message in (("5", WRITE_ERROR + b": " + program.io_error_reason()),
                                     ("0", WRITE_ERROR)):
            with self.subTest(errno=errno_value):
                outcome = program.run(b"5\n", environment=(
                    program.FAILING_CLOSE_ENV, f"ALTSUM_FAILING_CLOSE_ERRNO={errno_value}"))
                self.assertEqual(outcome.out, result_output("3"), "standard output")
                self.assertEqual(outcome.err, error_line(message), "standard error")
                self.assertEqual(outcome.status, 1)


class LinuxMemory(program.Case):
    def test_stays_flat_however_long_the_input(self):
        """64 MiB of leading zeros take no more memory than none. A child's
        peak counts what it shared with the test when it was started, so the
        input is written to its file in small pieces."""
        peaks = []
        for pieces in (0, 1024):
            with tempfile.TemporaryFile() as input, tempfile.TemporaryFile() as out:
                for _ in range(pieces):
                    input.write(b"0" * (64 << 10))
                input.write(b"1\n")
                input.seek(0)
                with program.started(stdin=input, stdout=out, stderr=out) as process:
                    peaks.append(program.reaped_with_usage(process).ru_maxrss)
                self.assertEqual(process.returncode, 0)
                out.seek(0)
                self.assertEqual(out.read(), result_output("1"))
        self.assertLess(peaks[1] - peaks[0], 8 * 1024, "KiB more at the peak")
