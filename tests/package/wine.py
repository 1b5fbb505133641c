# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Wine, as the installer's tests use it: a prefix of a test's own, with a
Wine server that it ends however the test ends; msiexec's whole exit
status; the PATH of each scope. (A run that Wine fails is made once more by
the tests' one rule for it, wine_retry.py.)"""
import getpass
import os
import subprocess
import tempfile
from pathlib import Path

from package.release import Fault

MACHINE_ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
USER_ENVIRONMENT = r"HKCU\Environment"
# The longest that a step of the prefix, or a run in it, may take: Wine
# makes a new prefix in about 20 s.
PREFIX_WAIT = 300


class Prefix:
    """A new Wine prefix in FOLDER, with a Wine server that stays until the
    prefix is closed."""

    def __init__(self, folder, **environment):
        """ENVIRONMENT: more of its environment (DISPLAY, say), for each
        program that it runs, the services that the prefix starts among
        them."""
        self.folder = Path(folder)
        self.environment = dict(os.environ, WINEPREFIX=str(folder), WINEDEBUG="-all",
                                # No prompts to install Mono or Gecko: nothing here needs them.
                                WINEDLLOVERRIDES="mscoree,mshtml=", **environment)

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

    def ran(self, args, **options):
        """The run of ARGS in the prefix, which must end in time."""
        try:
            return subprocess.run(args, env=self.environment, timeout=PREFIX_WAIT, **options)
        except subprocess.TimeoutExpired:
            raise Fault(f"{' '.join(map(str, args))} did not end within {PREFIX_WAIT} s in {self.folder}") from None

    def quiet(self, args):
        return self.ran(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode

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
            done = self.ran(args, stdin=given, stdout=out, stderr=err, cwd=cwd)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def msiexec(self, option, msi, *properties):
        """msiexec's exit status, in full (a shell sees only its low 8 bits,
        which cmd passes on). cmd takes the package by its name, in its
        folder: it would mangle a quoted path. Windows' cmd expands
        %errorlevel% as it reads the line, before msiexec has run; with
        /v:on, it expands !errorlevel! as it runs the echo, after msiexec.
        (Wine's cmd expands either as it runs each command.)"""
        msi = Path(msi)
        done = self.wine("cmd", "/v:on", "/c",
                         " ".join(["msiexec", option, msi.name, *properties, "/qn & echo !errorlevel!"]),
                         cwd=msi.parent)
        lines = done.stdout.decode(errors="replace").replace("\r", "").split("\n")
        return next((line for line in reversed(lines) if line), "")

    def windows_path(self, path):
        done = self.captured(["winepath", "-w", str(path)])
        return done.stdout.decode().replace("\r", "").strip()

    def path(self, scope):
        """The user's or the machine's PATH, as the registry holds it; None
        where it has none."""
        key = USER_ENVIRONMENT if scope == "user" else MACHINE_ENVIRONMENT
        said = self.wine("reg", "query", key, "/v", "PATH").stdout.decode(errors="replace")
        for line in said.replace("\r", "").split("\n"):
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == "PATH" and parts[1].startswith("REG_"):
                return parts[2]
        return None

    def path_entries(self, scope):
        """The non-empty entries of the user's or the machine's PATH: Wine
        leaves an empty entry where one was taken off."""
        return [entry for entry in (self.path(scope) or "").split(";") if entry]

    def set_path(self, scope, value):
        """The user's or the machine's PATH made VALUE; None takes it away."""
        key = USER_ENVIRONMENT if scope == "user" else MACHINE_ENVIRONMENT
        command = (["reg", "delete", key, "/v", "PATH", "/f"] if value is None else
                   ["reg", "add", key, "/v", "PATH", "/t", "REG_EXPAND_SZ", "/d", value, "/f"])
        if self.wine(*command).returncode != 0:
            raise Fault(f"cannot set the {scope}'s PATH")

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
