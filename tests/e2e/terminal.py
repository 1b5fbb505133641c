# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The program at a terminal: a pseudo-terminal whose bytes the test reads,
and a console window in tmux whose screen it reads, as a person sees it."""
import os
import select
import shlex
import shutil
import subprocess
import tempfile
import time

import tools
from e2e import program


def read_until_gone(terminal):
    """What the program writes to the terminal until it has gone: the
    terminal's master side then reports EIO."""
    screen = b""
    while select.select([terminal], [], [], program.wait_s(program.patience()))[0]:
        try:
            chunk = os.read(terminal, 4096)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
    return screen


def run_at_terminal(keys, stdin=None, stderr=None):
    """What a pseudo-terminal shows of a run whose standard output (and error,
    unless stderr says otherwise) is the terminal: the prompt, then what the
    keys typed there bring (the terminal echoes them, and shows a line end as
    \\r\\n). With stdin, standard input is that instead and nothing is typed.
    Returns the screen and the exit status (None when the prompt did not
    come); a program that does not end fails the case."""
    terminal, program_side = os.openpty()
    try:
        with program.started(stdin=program_side if stdin is None else stdin, stdout=program_side,
                             stderr=program_side if stderr is None else stderr,
                             terminal=True) as process:
            os.close(program_side)
            program_side = None
            screen = program.read_expecting(terminal, program.PROMPT)
            if screen != program.PROMPT:
                return screen, None
            os.write(terminal, keys)
            screen += read_until_gone(terminal)
            seconds = program.wait_s(program.at_once())
            try:
                return screen, process.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"the program did not end {program.waited(seconds)} after "
                                     f"the terminal showed {screen!r}") from None
    finally:
        os.close(terminal)
        if program_side is not None:
            os.close(program_side)


def tmux_missing():
    """Why the console cases cannot run here, or None."""
    if shutil.which("tmux"):
        return None
    return f"tmux is not installed (apt-get install {tools.package_of('tmux')})"


class Console:
    """A person at a console: the command runs in a tmux window of 80 by 24;
    the test types as a person would and reads the screen back. Under Wine
    the console is drawn with escape codes, so the screen, not the bytes, is
    what to compare. After the command, the window's shell notes its exit
    status where the test can see it and keeps the window open, unchanged.
    The tmux server, and the program in it, end with the block.

    The window's shell is SHELL, named to tmux, which would otherwise take
    the user's login shell (a build daemon's user may have none:
    /usr/sbin/nologin); and tmux reads no configuration of the user's."""

    SHELL = "/bin/sh"

    def __init__(self, shell_command, windows):
        self.windows = windows
        self.folder = tempfile.mkdtemp(prefix="altsum-tmux.")
        self.status_file = os.path.join(self.folder, "status")
        self.window = (f"{shell_command}; echo $? > {shlex.quote(self.status_file)}; "
                       f"exec sleep {round(4 * program.patience())}")
        self.made_again = False
        self.starts = 0

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.tmux("kill-server")
        shutil.rmtree(self.folder, ignore_errors=True)

    def tmux(self, *words):
        return subprocess.run(
            ["tmux", "-f", os.devnull, "-S", os.path.join(self.folder, "socket"), *words],
            capture_output=True, env={**os.environ, "SHELL": self.SHELL},
            timeout=program.patience(), check=False).stdout.decode(errors="replace")

    def start(self):
        self.starts += 1
        self.tmux("new-session", "-d", "-x", "80", "-y", "24", self.window)

    def screen(self):
        """The pane's lines, with their trailing blanks dropped and the empty
        lines below the text left out."""
        return self.tmux("capture-pane", "-p").rstrip("\n")

    def cursor(self):
        return self.tmux("display-message", "-p", "#{cursor_x},#{cursor_y}")

    def type(self, keys):
        self.tmux("send-keys", *keys.split())

    def ended(self):
        return os.path.exists(self.status_file)

    def made_again_after_wine_lost_the_program(self, shown):
        """Wine, rarely, does not start the program in the window, which then
        ends having shown nothing: the program never does that itself, as its
        prompt comes first. Under Wine such a window is made once more, and
        the log says so; a program that shows nothing fails both."""
        if not self.windows or self.made_again or shown:
            return False
        print("the window ended having shown nothing, as when Wine does not start the "
              "program: making it once more", flush=True)
        self.tmux("kill-server")
        if self.ended():
            os.remove(self.status_file)
        self.start()
        self.made_again = True
        return True

    def shows(self, expected, at):
        """Waits until the screen shows `expected` with the cursor at `at`;
        stops at once when it shows something that cannot become that, and
        soon after the program has ended without showing it."""
        deadline = time.monotonic() + program.wait_s(program.patience())
        ended = False
        while True:
            shown = self.screen()
            if shown == expected and self.cursor() == at:
                return True
            now = time.monotonic()
            if ended and now > deadline and self.made_again_after_wine_lost_the_program(shown):
                ended = False
                deadline = now + program.wait_s(program.patience())
                continue
            if not expected.startswith(shown) or now > deadline:
                return False
            # What an ended program wrote reaches the screen within moments.
            if not ended and self.ended():
                ended = True
                deadline = min(deadline, now + 1)
            time.sleep(0.02)

    def exit_status(self):
        """The program's exit status, as the shell noted it, or "" when it has
        not ended within patience."""
        status = self.noted_status()
        if (not status or not self.windows or self.made_again
                or not self.shows_nothing_for_a_moment()
                or not self.made_again_after_wine_lost_the_program(self.screen())):
            return status
        return self.noted_status()

    def noted_status(self):
        deadline = time.monotonic() + program.wait_s(program.patience())
        while not self.ended():
            if time.monotonic() > deadline:
                return ""
            time.sleep(0.02)
        time.sleep(0.02)  # the shell may not have written the number yet
        with open(self.status_file, encoding="ascii") as file:
            return file.read()

    def shows_nothing_for_a_moment(self):
        """Whether the screen of an ended program stays empty while what it
        wrote would reach it."""
        for _ in range(50):
            if self.screen():
                return False
            time.sleep(0.02)
        return True


def in_window(before="", after=""):
    """The program's command line in the window, with what comes before it (a
    pipe into it) and after it (a redirection). Ctrl-Z would stop the program
    in the window's shell rather than reach it: a Windows console takes it as
    the end of input."""
    return f"stty susp undef; {before}{shlex.join(program.COMMAND)} {after}"
