# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What the packaging check's modules share: where the release and the
matrix's programs are, what the release's builds say they pack (each
build's altsum-facts.sh), and the running of outside tools, whose absence
names the Debian package that has them. The table of Linux CPUs is
linux_cpus's (tests/linux_cpus.py)."""
import os
import shlex
import subprocess
import unittest
from pathlib import Path

import tools

TOP = Path(__file__).resolve().parents[2]
DIST = TOP / "build" / "dist"
# Where the test matrix builds its rows (tests/matrix.cmake): the programs
# that ship must be, byte for byte, those that it ran.
MATRIX = TOP / "build" / "test-all"


class Fault(AssertionError):
    """What a check found wrong: what it expected, and what it found."""


# Skips a test, naming the Debian packages to install, where this machine
# lacks some of the outside tools that it runs: need(test, *names), by the
# table of tools (tests/tools.py), which gives each tool's package.
need = tools.need


def run(args, *, check=True, **options):
    """ARGS's run, its output as text; with CHECK, a failure is a Fault that
    says what it wrote."""
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **options)
    if check and done.returncode != 0:
        raise Fault(f"{shlex.join(str(a) for a in args)} exited {done.returncode}: "
                    f"{(done.stderr or done.stdout).strip()}")
    return done


def output(args, **options):
    return run(args, **options).stdout


def shell_values(text):
    """The values of shell assignments, one a line (NAME='VALUE', as the
    facts write them), by shlex, which parses the shell's quoting."""
    values = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            name, _, value = shlex.split(line)[0].partition("=")
            values[name] = value
    return values


def facts(platform):
    """What the release's build for PLATFORM (a CPU of the table, or
    windows) knows: the version, the maintainer, the modes, its downloads."""
    path = TOP / "build" / platform / "altsum-facts.sh"
    if not path.is_file():
        raise Fault(f"{path} is missing: the release did not build {platform}")
    return shell_values(path.read_text(encoding="utf-8"))


def the_release(test):
    """Fails TEST at once where there is no release, or no matrix to compare
    its programs with."""
    if not (DIST / "SHA256SUMS").is_file():
        test.fail(f"{DIST} holds no release: run packaging/release.sh "
                  "(ctest --test-dir build/test -L package does, first)")
    if not (MATRIX / "windows" / "altsum.exe").is_file():
        test.fail("the matrix's programs are missing: run cmake --workflow --preset test-all first")


def downloads():
    """The names of the release's files, as SHA256SUMS lists them."""
    return [line.split()[1] for line in (DIST / "SHA256SUMS").read_text().splitlines()]


def bom_check(download, notice, link_map, program, built=None):
    """A download's bill of materials follows its notice and the link of its
    program, and describes the download that SHA256SUMS lists, at the
    commit's time, as git gives it (tests/bom_check.py says how)."""
    commit_time = run(["git", "-C", TOP, "log", "-1", "--format=%ct"]).stdout.strip()
    args = ["/usr/bin/python3", TOP / "tests" / "bom_check.py",
            DIST / f"{Path(download).name}.cdx.json", notice, "--map", link_map, "--program", program,
            "--sums", DIST / "SHA256SUMS", "--time", commit_time]
    if built:
        args += ["--built", built]
    done = run(args, check=False)
    if done.returncode != 0:
        raise Fault(f"{download}'s bill of materials does not follow its notice or its program's "
                    f"link: {(done.stdout + done.stderr).strip()}")


class ReleaseTest(unittest.TestCase):
    """A test over the release: it fails at once where there is none."""

    def setUp(self):
        the_release(self)


def in_environment(name, default):
    return Path(os.environ.get(name) or default)
