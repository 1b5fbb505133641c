# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Wine, as the installer's tests use it: a prefix of a test's own, with a
Wine server that it ends however the test ends; msiexec's whole exit
status; the PATH of each scope; and the program run through PATH, made
once more when, and only when, Wine's cmd could not start it."""
import getpass
import os
import subprocess
import tempfile
from pathlib import Path

from package.release import Fault

MACHINE_ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
USER_ENVIRONMENT = r"HKCU\Environment"
# What Wine's cmd says, rarely, in place of the program's output, when it
# could not start it: the one failure that is Wine's, not the program's.
WINE_COULD_NOT_START = "ShellExecuteEx failed: Internal error"


def made_again_if_wine_failed(run_once, say):
    """RUN_ONCE() gives what went wrong (None for nothing) and the run's
    output. A run whose output shows that Wine could not start the program
    is made once more, saying so through SAY; any other failure, and a
    second one, is a Fault."""
    problem, said = run_once()
    if problem is not None and WINE_COULD_NOT_START in said:
        say("Wine could not start altsum from cmd: running the cases once more")
        problem, said = run_once()
    if problem is not None:
        raise Fault(f"altsum, run through PATH: {problem}")


class Prefix:
    """A new Wine prefix in FOLDER, with a Wine server that stays until the
    prefix is closed."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.environment = dict(os.environ, WINEPREFIX=str(folder), WINEDEBUG="-all",
                                # No prompts to install Mono or Gecko: nothing here needs them.
                                WINEDLLOVERRIDES="mscoree,mshtml=")

    def __enter__(self):
        # The services that Wine starts in a new prefix hold the streams of
        # the run that starts them, so that run writes to /dev/null.
        try:
            if self.quiet(["wineboot", "-i"]) != 0:
                raise Fault(f"wineboot could not make a prefix in {self.folder}")
            self.quiet(["wineserver", "-w"])
            self.quiet(["wineserver", "-p"])
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.quiet(["wineserver", "-k"])

    def quiet(self, args):
        return subprocess.run(args, env=self.environment, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def wine(self, *args, input=None, cwd=None):
        return self.captured(["wine", *map(str, args)], input, cwd)

    def captured(self, args, input=None, cwd=None):
        """A run of a Wine program, its output taken in files: the Wine
        server and the services that a run may start keep its streams open
        after it ends, so pipes would never end."""
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
                tempfile.TemporaryFile() as err:
            given.write(input or b"")
            given.seek(0)
            done = subprocess.run(args, env=self.environment, stdin=given,
                                  stdout=out, stderr=err, cwd=cwd)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def msiexec(self, option, msi, *properties):
        """msiexec's exit status, in full (a shell sees only its low 8 bits,
        which cmd passes on). cmd takes the package by its name, in its
        folder: it would mangle a quoted path."""
        msi = Path(msi)
        done = self.wine("cmd", "/v:on", "/c",
                         " ".join(["msiexec", option, msi.name, *properties, "/qn & echo !errorlevel!"]),
                         cwd=msi.parent)
        lines = done.stdout.decode(errors="replace").replace("\r", "").split("\n")
        return next((line for line in reversed(lines) if line), "")

    def windows_path(self, path):
        done = self.captured(["winepath", "-w", str(path)])
        return done.stdout.decode().replace("\r", "").strip()

    def path_entries(self, scope):
        """The non-empty entries of the user's or the machine's PATH: Wine
        leaves an empty entry where one was taken off."""
        key = USER_ENVIRONMENT if scope == "user" else MACHINE_ENVIRONMENT
        said = self.wine("reg", "query", key, "/v", "PATH").stdout.decode(errors="replace")
        for line in said.replace("\r", "").split("\n"):
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == "PATH" and parts[1].startswith("REG_"):
                return [entry for entry in parts[2].split(";") if entry]
        return []

    def set_user_path(self, value):
        if self.wine("reg", "add", USER_ENVIRONMENT, "/v", "PATH", "/t", "REG_EXPAND_SZ",
                     "/d", value, "/f").returncode != 0:
            raise Fault("cannot set the user's PATH")

    def installed_products(self):
        """The product codes under Installed apps that are altsum's."""
        said = self.wine("uninstaller", "--list").stdout.decode(errors="replace")
        return [line.split("|||")[0] for line in said.replace("\r", "").split("\n")
                if line.endswith("|||altsum")]

    def user_folder(self):
        return self.folder / "drive_c" / "users" / getpass.getuser() / "AppData" / "Local" / "Programs" / "altsum"

    def users_installer_folder(self):
        return self.folder / "drive_c" / "users" / getpass.getuser() / "AppData" / "Roaming" / "Microsoft" / "Installer"

    def machine_folder(self):
        return self.folder / "drive_c" / "Program Files" / "altsum"

    def folders(self):
        """What the users' and programs' folders hold."""
        drive = self.folder / "drive_c"
        return sorted(str(p.relative_to(drive)) for top in ("users", "Program Files")
                      for p in [drive / top, *(drive / top).rglob("*")])
