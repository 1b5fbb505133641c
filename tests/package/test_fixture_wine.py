# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The installer's Wine test reads msiexec's whole exit status as Windows'
cmd gives it, not only as Wine's does: Wine's cmd expands %errorlevel% as
it runs each command of a line, and so gives msiexec's status however the
line reads it; Windows' cmd expands %errorlevel% as it reads the whole line,
before msiexec has run, and only !errorlevel!, with delayed expansion
(/v:on), as it runs the echo."""
import re
import subprocess
import unittest
from pathlib import Path

from package.wine import Prefix


def as_windows_cmd_runs(args, status):
    """What Windows' cmd writes, run with ARGS (cmd, its options, /c and the
    line), where each command of the line but echo exits with STATUS: it
    expands %errorlevel% as it reads the line, when it is still 0; with
    /v:on, it expands !errorlevel! as it runs the command that holds it; &
    ends a command."""
    options = [arg.lower() for arg in args[1:args.index("/c")]]
    line = re.sub("%errorlevel%", "0", " ".join(args[args.index("/c") + 1:]), flags=re.IGNORECASE)
    errorlevel, written = "0", ""
    for command in (part.strip() for part in line.split("&")):
        if command.lower().startswith("echo "):
            text = command[len("echo "):]
            if "/v:on" in options:
                text = re.sub("!errorlevel!", errorlevel, text, flags=re.IGNORECASE)
            written += text + "\r\n"
        else:
            errorlevel = str(status)
    return written


class MsiexecStatus(unittest.TestCase):

    def test_is_read_once_msiexec_has_run(self):
        prefix = Prefix("/nonexistent/prefix")
        ran = []

        def wine(*args, input=None, cwd=None):
            ran.append(args)
            return subprocess.CompletedProcess(args, 0, as_windows_cmd_runs(args, 1603).encode(), b"")
        prefix.wine = wine
        status = prefix.msiexec("/i", Path("/nonexistent/altsum-1.0.msi"), "ALLUSERS=1")
        self.assertEqual(status, "1603", f"msiexec's status, as Windows' cmd would write it, run as {ran}: "
                         "a status expanded as cmd reads the line is the one from before msiexec ran")


if __name__ == "__main__":
    unittest.main()
