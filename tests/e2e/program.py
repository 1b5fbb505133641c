# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The program under test, its texts, and how the suite runs it: through
pipes, files and terminals, every byte of both outputs and the exit status
kept.

The suite is told, through its environment, what to run:

    ALTSUM_E2E_C_LIBRARY  glibc or musl (Linux), or msvcrt (Windows): the C
                          library that the program runs on, whose text
                          streams end lines with \\n, or \\r\\n on Windows,
                          and whose texts give the reason of an error
    ALTSUM_E2E_PROGRAM    how to start it, as shell words: build/test/altsum,
                          or wine altsum.exe, or an emulator and its options
    ALTSUM_E2E_TIME_LIMIT how many seconds the run of the suite may take
    ALTSUM_E2E_FAILING_CLOSE_ENV  where set, the NAME=VALUE entry that makes
                          the program's close of standard output fail
                          (close_fails.cpp); without it, that case is skipped

A hang is a failure, not a wait: no wait lasts longer than a quarter of the
time limit, what should come at once is given a third of that, and every
wait ends before three quarters of the time have passed. So a hung program
fails its cases with their own messages, each naming what it waited for,
before CTest would stop the run and say only that it timed out.
"""
import contextlib
import fcntl
import os
import resource
import select
import shlex
import signal
import subprocess
import sys
import termios
import time
import unittest

from wine_retry import lost_the_streams, made_again_if_wine_failed

PROMPT = b"Enter the value for n: "
RESULT_HEAD = b"Sum of the first n terms= "
NO_NUMBER = b"expected a whole number for n"
OUT_OF_RANGE = b"n is out of range (-2147483648 to 2147483647)"
READ_ERROR = b"read error"
WRITE_ERROR = b"write error"

C_LIBRARIES = ("glibc", "musl", "msvcrt")
C_LIBRARY = os.environ.get("ALTSUM_E2E_C_LIBRARY", "")
COMMAND = shlex.split(os.environ.get("ALTSUM_E2E_PROGRAM", ""))
TIME_LIMIT = float(os.environ.get("ALTSUM_E2E_TIME_LIMIT", "0") or "0")
FAILING_CLOSE_ENV = os.environ.get("ALTSUM_E2E_FAILING_CLOSE_ENV")

_started = time.monotonic()


def require_configuration():
    """For each module's setUpModule: a suite told nothing runs nothing."""
    if C_LIBRARY not in C_LIBRARIES or not COMMAND or TIME_LIMIT <= 0:
        raise RuntimeError(
            "set ALTSUM_E2E_C_LIBRARY (glibc, musl or msvcrt), ALTSUM_E2E_PROGRAM "
            "(the command that starts the program) and ALTSUM_E2E_TIME_LIMIT (seconds)")


def on_windows():
    return C_LIBRARY == "msvcrt"


def line_end():
    return b"\r\n" if on_windows() else b"\n"


def io_error_reason():
    """The C library's text for EIO; the other reasons that the cases cause
    read the same in each."""
    return b"I/O error" if C_LIBRARY == "musl" else b"Input/output error"


def result_output(result):
    return PROMPT + line_end() + RESULT_HEAD + result.encode()


def error_text(message):
    """An error as the program writes it, without its line end."""
    return b"altsum: " + message


def error_line(message):
    return error_text(message) + line_end()


def patience():
    return TIME_LIMIT / 4


def at_once():
    return patience() / 3


def wait_s(wanted):
    """How long to wait for what may take `wanted` seconds: no longer than
    the waits may last."""
    last_wait_ends = _started + TIME_LIMIT * 3 / 4
    return max(0.0, min(wanted, last_wait_ends - time.monotonic()))


def waited(seconds):
    return f"for {round(seconds * 1000)} ms"


def where_spelled(expected, got):
    """Where the text of expected at which got first differs from it is
    spelled, when it is one of the texts at the top of this file, as a note
    for a failure's message: "the text where they differ is NAME in
    tests/e2e/program.py", or None. A screen drops the blanks that end a
    line, so a text may stand there without them."""
    differs_at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b),
                      min(len(expected), len(got)))
    texts = [(name, value) for name, value in globals().items()
             if name.isupper() and isinstance(value, bytes)]
    for name, text in texts:
        for spelled in dict.fromkeys((text, text.rstrip(b" "))):
            start = expected.find(spelled)
            while start != -1:
                if start <= differs_at < start + len(spelled):
                    return f"the text where they differ is {name} in tests/e2e/program.py"
                start = expected.find(spelled, start + 1)
    return None


class Case(unittest.TestCase):
    """A case whose comparisons of bytes, the program's output against what
    it must be, show both whole, with their escapes, and name the text of
    this file where they differ; and whose screens are shown whole too."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.addTypeEqualityFunc(bytes, self.assert_bytes_equal)

    def assert_bytes_equal(self, got, expected, msg=None):
        if got != expected:
            message = f"{msg + ': ' if msg else ''}expected {expected!r}, got {got!r}"
            note = where_spelled(expected, got)
            self.fail(f"{message}; {note}" if note else message)

    def assert_screen(self, shown, expected, what="the screen"):
        """Compares a screen, line by line, showing what was expected and
        what came whole."""
        if shown != expected:
            def lines(screen):
                return "".join(f"\n  |{line}" for line in screen.split("\n"))
            message = f"{what}: expected{lines(expected)}\ngot{lines(shown)}"
            note = where_spelled(expected.encode(), shown.encode())
            self.fail(f"{message}\n{note}" if note else message)


class Outcome:
    def __init__(self, out, err, status):
        self.out, self.err, self.status = out, err, status

    def __repr__(self):
        return f"Outcome(out={self.out!r}, err={self.err!r}, status={self.status})"


def _in_child(close_stdout, file_size_limit, terminal):
    """What the child does before it starts the program, or None for nothing,
    which lets it start faster."""
    if not (close_stdout or file_size_limit is not None or terminal):
        return None

    def prepare():
        if close_stdout:
            os.close(1)
        if file_size_limit is not None:
            # Ignored, the signal leaves the failing write to report EFBIG.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        if terminal:
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)
    return prepare


@contextlib.contextmanager
def started(args=(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            close_stdout=False, file_size_limit=None, environment=(), terminal=False):
    """The program, started in a session of its own, with its standard
    streams where the arguments say (pipes by default; close_stdout starts
    it with none) and the NAME=VALUE entries of environment added to its
    environment. With terminal, its standard output, which must then be a
    terminal, becomes its controlling terminal. Whatever it and what it
    started are still doing when the block ends, they are killed."""
    entries = dict(entry.split("=", 1) for entry in environment)
    process = subprocess.Popen(
        COMMAND + list(args), stdin=stdin, stdout=None if close_stdout else stdout,
        stderr=stderr, env={**os.environ, **entries}, start_new_session=True,
        preexec_fn=_in_child(close_stdout, file_size_limit, terminal))
    try:
        yield process
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(timeout=at_once())
        for stream in (process.stdin, process.stdout, process.stderr):
            if stream:
                with contextlib.suppress(OSError):
                    stream.close()


def finish(process, input=b""):
    """Feeds the rest of the input, closes it, collects both outputs until the
    program closes them, and reaps it."""
    seconds = wait_s(patience())
    try:
        out, err = process.communicate(input, timeout=seconds)
    except subprocess.TimeoutExpired as timeout:
        raise AssertionError(
            f"the program neither ended nor closed its outputs {waited(seconds)}; "
            f"it wrote {timeout.output or b''!r} and {timeout.stderr or b''!r}") from None
    return Outcome(out or b"", err or b"", process.returncode)


def run(input=b"", args=(), **streams):
    """One run of the program, fed input; streams as for started(). Under
    Wine, a run that lost its streams is made once more (wine_retry.py)."""
    def once():
        with started(args, **streams) as process:
            return finish(process, input)

    def say(line):
        print(line, file=sys.stderr, flush=True)
    all_on_pipes = not {"stdin", "stdout", "stderr", "close_stdout"} & streams.keys()
    return made_again_if_wine_failed(
        once, lambda outcome: lost_the_streams(outcome, all_on_pipes, on_windows()), say)


def read_expecting(fd, expected, seconds=None):
    """Reads from fd until it has `expected`, or something that cannot become
    it, or the stream ends, or the wait is over; returns what came. A program
    that writes the wrong thing fails the case at once, not after a wait."""
    deadline = time.monotonic() + wait_s(patience() if seconds is None else seconds)
    got = b""
    while len(got) < len(expected) and expected.startswith(got):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        try:
            chunk = os.read(fd, len(expected) - len(got))
        except OSError:  # a terminal whose program has gone: EIO
            break
        if not chunk:
            break
        got += chunk
    return got


def reaped_with_usage(process):
    """Reaps the program, which writes to no pipe, with what the system
    counted of its resources."""
    seconds = wait_s(patience())
    deadline = time.monotonic() + seconds
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return usage
        if time.monotonic() > deadline:
            raise AssertionError(f"the program did not end {waited(seconds)}")
        time.sleep(0.01)
