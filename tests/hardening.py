# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks a Linux build of the program for DEB, Debian's name of its
architecture, against Debian's own hardening rather than against
cmake/hardening.cmake.

- compile_flags: every source of the program (src/) was compiled with each
  hardening flag that dpkg-buildflags gives (DEB_BUILD_MAINT_OPTIONS=
  hardening=+all, CXXFLAGS and CPPFLAGS, but for what is not hardening:
  -g, -O2, -ffile-prefix-map, -Wdate-time); with position-independent code
  where Debian's own <triple>-gcc makes it by default (it predefines
  __PIE__), with -fcf-protection where it enables that (__CET__), and with
  PROTECTION, the project's own control-flow protection from the table of
  Linux CPUs. The compile commands are where a dropped flag shows: a
  program with no function that needs a canary looks the same with
  -fstack-protector-strong and without.
- hardened_program: each linker flag that dpkg-buildflags gives has left
  its mark (-z relro a RELRO segment, -z now immediate binding); the
  program is a PIE where <triple>-gcc builds one by default; and it carries
  the marks of PROTECTION: endbr64 wherever an indirect branch may land on
  x86-64; on arm64 both the signing of return addresses (paciasp) and the
  landing pads of branch target identification (bti).

Each returns the list of what is wrong, empty for a pass.

    hardening.py BUILD_DIR DEB TRIPLE [PROTECTION]
"""
import json
import os
import re
import shlex
import subprocess
import sys

NOT_HARDENING = re.compile(r"-g|-O2|-ffile-prefix-map=.*|-Wdate-time")
PROTECTION_MARKS = {"-fcf-protection": ["endbr64"], "-mbranch-protection=": ["paciasp", "bti"]}


def debian_flags(deb, kind):
    environment = dict(os.environ, DEB_HOST_ARCH=deb, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    return subprocess.run(["dpkg-buildflags", "--get", kind], env=environment, check=True,
                          capture_output=True, text=True).stdout.split()


def predefined(triple):
    return subprocess.run([f"{triple}-gcc", "-dM", "-E", "-x", "c", os.devnull], check=True,
                          capture_output=True, text=True).stdout.split()


def tool_output(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def compile_flags(build_dir, deb, triple, protection=""):
    # Each flag as it is named, and as a pattern that a word of each
    # compile command must match.
    wanted = [(flag, re.escape(flag)) for flag in debian_flags(deb, "CXXFLAGS") +
              debian_flags(deb, "CPPFLAGS") if not NOT_HARDENING.fullmatch(flag)]
    if not wanted:
        return [f"dpkg-buildflags gives no hardening flag for {deb}"]
    macros = predefined(triple)
    if "__PIE__" in macros:
        wanted.append(("-fPIC or -fPIE", "-fPI[CE]"))
    if "__CET__" in macros:
        wanted.append(("-fcf-protection", re.escape("-fcf-protection")))
    if protection:
        wanted.append((protection, re.escape(protection)))

    database = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(database):
        return [f"{database} is missing"]
    with open(database, encoding="utf-8") as f:
        program = [entry for entry in json.load(f) if re.search(r"/src/[^/]*$", entry["file"])]
    if not program:
        return [f"no compile command for src/ in {database}"]
    problems = []
    for flag, pattern in wanted:
        without = [entry["file"] for entry in program
                   if not any(re.fullmatch(pattern, word) for word in shlex.split(entry["command"]))]
        if without:
            problems.append(f"compiled without {flag}: {' '.join(without)}")
    return problems


def hardened_program(program, deb, triple, protection=""):
    problems = []

    def fail(problem):
        problems.append(f"{program} {problem}")

    linker_flags = debian_flags(deb, "LDFLAGS")
    if not linker_flags:
        fail(f"cannot be checked: dpkg-buildflags gives no LDFLAGS for {deb}")
    marks = {"-Wl,-z,relro": (["-lW"], "GNU_RELRO", "has no RELRO segment"),
             "-Wl,-z,now": (["-dW"], "BIND_NOW", "has no immediate binding")}
    for flag in linker_flags:
        if flag not in marks:
            fail(f"cannot be checked for {flag}, which dpkg-buildflags gives: "
                 "this check knows no mark of it")
            continue
        options, mark, problem = marks[flag]
        if mark not in tool_output(["readelf", *options, program]):
            fail(f"{problem} ({flag})")

    if "__PIE__" in predefined(triple):
        if not re.search(r"Type:.*DYN", tool_output(["readelf", "-hW", program])):
            fail(f"is not position-independent ({triple}-gcc builds PIE)")
        if not re.search(r"FLAGS_1.*PIE", tool_output(["readelf", "-dW", program])):
            fail(f"has no PIE flag ({triple}-gcc builds PIE)")

    if protection:
        known = [marks for start, marks in PROTECTION_MARKS.items() if protection.startswith(start)]
        if not known:
            fail(f"has a control-flow protection, {protection}, whose marks this does not know")
        else:
            code = tool_output([f"{triple}-objdump", "-d", program])
            mnemonics = {fields[2].split()[0] for fields in
                         (line.split("\t") for line in code.splitlines())
                         if len(fields) >= 3 and fields[2].split()}
            for mark in known[0]:
                if mark not in mnemonics:
                    fail(f"has no {mark} in its code ({protection})")
    return problems


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.rsplit("\n\n", 1)[1], file=sys.stderr)
        return 2
    build_dir, deb, triple = argv[:3]
    protection = argv[3] if len(argv) == 4 else ""
    problems = compile_flags(build_dir, deb, triple, protection) + hardened_program(
        os.path.join(build_dir, "altsum"), deb, triple, protection)
    for problem in problems:
        print(f"hardening: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
