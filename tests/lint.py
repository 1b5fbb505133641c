#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks the formatting of the C and C++ files and runs clang-tidy and
cppcheck over them; checks that every file of the source states its
copyright and licence (reuse lint: in the file, or in .reuse/dep5); runs
pyflakes on every Python file and shellcheck on every shell script. Says
which step it is at, prints what they find, and any finding fails.
clang-tidy takes each file's flags from the compile databases of the test,
bench and fuzz builds, which this configures first.

    lint.py              every file (CI runs this)
    lint.py --changed    the files changed since the merge base with main,
                         committed or not, and the sources that include a
                         changed header; reuse lint as ever
"""
import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
C_AND_CPP = ("*.c", "*.cpp", "*.h")


def git(repo, *arguments):
    return subprocess.run(["git", *arguments], cwd=repo, check=True, capture_output=True,
                          text=True).stdout.splitlines()


def is_shell_script(repo, path):
    if path.endswith(".sh"):
        return True
    with open(os.path.join(repo, path), "rb") as f:
        first = f.readline()
    return re.match(rb"#!.*\b(ba|da)?sh\b", first) is not None


def changed_files(repo, base_branch="main"):
    """The files changed since the merge base with base_branch, committed
    or not, that are still there."""
    base = git(repo, "merge-base", "HEAD", base_branch)[0]
    names = set(git(repo, "diff", "--name-only", base)) | set(
        git(repo, "ls-files", "--others", "--exclude-standard"))
    return sorted(name for name in names if os.path.isfile(os.path.join(repo, name)))


def c_and_cpp(names):
    return [name for name in names if any(fnmatch.fnmatch(name, p) for p in C_AND_CPP)]


def with_includers(repo, changed):
    """The C and C++ files among changed, and the sources that include a
    changed header: a header is checked where it is compiled."""
    every = c_and_cpp(git(repo, "ls-files"))
    selected = set(c_and_cpp(changed))
    headers = {os.path.basename(name) for name in selected if name.endswith(".h")}
    for name in every:
        if name.endswith(".h"):
            continue
        with open(os.path.join(repo, name), encoding="utf-8", errors="replace") as f:
            included = set(re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.MULTILINE))
        if {os.path.basename(path) for path in included} & headers:
            selected.add(name)
    return sorted(selected)


def say(text):
    print(f"lint: {text}", flush=True)


def run(command, **options):
    return subprocess.run(command, cwd=SOURCE, **options).returncode == 0


def tidy(database, files, options=()):
    """clang-tidy on each file, one per core; only its findings are shown,
    not its count of the compiler's warnings."""
    def one(path):
        found = subprocess.run(["clang-tidy", "--quiet", f"-p={database}", *options, path],
                               cwd=SOURCE, capture_output=True, text=True)
        shown = [line for line in (found.stdout + found.stderr).splitlines() if line and not
                 re.fullmatch(r"[0-9]+ warnings? (and [0-9]+ errors? )?generated\.", line)]
        return path, found.returncode, shown

    passed = True
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for path, status, shown in pool.map(one, files):
            say(f"clang-tidy {path}")
            if shown:
                print("\n".join(shown), flush=True)
            passed = passed and status == 0
    return passed


def main(argv):
    if argv not in ([], ["--changed"]):
        print("usage: lint.py [--changed]", file=sys.stderr)
        return 2
    every = git(SOURCE, "ls-files")
    files = changed_files(SOURCE) if argv else every
    sources = with_includers(SOURCE, files) if argv else c_and_cpp(every)
    python = [name for name in files if name.endswith(".py")]
    shell = [name for name in files if is_shell_script(SOURCE, name)]
    passed = True

    say("configuring the test, bench and fuzz builds for their compile databases")
    for preset in ("test", "bench", "fuzz"):
        subprocess.run(["cmake", "--preset", preset], cwd=SOURCE, check=True,
                       stdout=subprocess.DEVNULL)
    if sources:
        say(f"clang-format, on {len(sources)} files")
        passed &= run(["clang-format", "--dry-run", "--Werror", *sources])
    else:
        say("no C or C++ file changed since the merge base with main")
    say("reuse lint")
    reuse = subprocess.run(["reuse", "lint"], cwd=SOURCE, capture_output=True, text=True)
    if reuse.returncode != 0:
        print(reuse.stdout + reuse.stderr, flush=True)
        passed = False
    if python:
        say(f"pyflakes, on {len(python)} files")
        passed &= run(["pyflakes3", *python])
    if shell:
        say(f"shellcheck, on {len(shell)} files")
        passed &= run(["shellcheck", *shell])

    def among(pattern):
        return [name for name in sources if re.search(pattern, name)]

    # beyond_baseline.cpp is built only for a CPU of the table of Linux
    # CPUs, from a header that its build writes; build/test has neither.
    passed &= tidy("build/test", [name for name in among(r"^(src|tests)/.*\.cpp$")
                                  if not name.endswith("/beyond_baseline.cpp")])
    # Google Benchmark's registry keeps what RegisterBenchmark allocates,
    # which the analyser takes for a leak.
    passed &= tidy("build/bench", among(r"^bench/.*\.(c|cpp)$"),
                   ["--checks=-clang-analyzer-cplusplus.NewDeleteLeaks"])
    passed &= tidy("build/fuzz", among(r"^fuzz/.*\.cpp$"))

    # useStlAlgorithm would turn plain loops into std::transform calls. The
    # headers are checked where the sources include them.
    compiled = among(r"\.(c|cpp)$")
    if compiled:
        say(f"cppcheck, on {len(compiled)} files")
        passed &= run(["cppcheck", "--quiet", "--error-exitcode=1", "--inline-suppr",
                       "--std=c++17", "--library=googletest",
                       "--enable=warning,style,performance,portability",
                       "--suppress=useStlAlgorithm", "-I", "src", "-I", "bench", *compiled])
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
