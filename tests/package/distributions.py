# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The source archive built as distributions build it: each build's flags
and commands, as Debian's dpkg-buildflags and debhelper, Fedora's %cmake
and Arch's makepkg give them; the builder that runs them, offline, as
nobody, with an environment of nothing but what the build gives it; and
the comparisons that the packaging check makes of what each build did,
each raising a Fault that names what it expected and what it found
(test_fixture_distributions.py holds them to their verdicts)."""
import json
import os
import pwd
import re
import shlex
import signal
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

from package.release import Fault

JOBS = 2

# Fedora's flags for x86-64 (redhat-rpm-config's %optflags and
# %build_ldflags), but for the specs files of its GCC (the hardened and
# the annobin ones), which other systems lack: the PIE that they ask for,
# the build makes itself. Clang's have ThinLTO in place of GCC's LTO.
FEDORA_FLAGS = ("-O2 {lto} -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security "
                "-Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 "
                "-march=x86-64 -mtune=generic -fasynchronous-unwind-tables -fstack-clash-protection "
                "-fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer")
FEDORA_LDFLAGS = "-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -Wl,--build-id=sha1 {lto}"
FEDORA_LTO = {"gcc": "-flto=auto -ffat-lto-objects", "clang": "-flto=thin"}
# %cmake, %cmake_build, %ctest and %cmake_install.
FEDORA = dict(
    configure="cmake -S . -B redhat-linux-build -DCMAKE_C_FLAGS_RELEASE:STRING=-DNDEBUG "
              "-DCMAKE_CXX_FLAGS_RELEASE:STRING=-DNDEBUG -DCMAKE_Fortran_FLAGS_RELEASE:STRING=-DNDEBUG "
              "-DCMAKE_VERBOSE_MAKEFILE:BOOL=ON -DCMAKE_INSTALL_DO_STRIP:BOOL=OFF "
              "-DCMAKE_INSTALL_PREFIX:PATH=/usr -DINCLUDE_INSTALL_DIR:PATH=/usr/include "
              "-DLIB_INSTALL_DIR:PATH=/usr/lib64 -DSYSCONF_INSTALL_DIR:PATH=/etc "
              "-DSHARE_INSTALL_PREFIX:PATH=/usr/share -DLIB_SUFFIX=64 -DBUILD_SHARED_LIBS:BOOL=ON",
    build=f"cmake --build redhat-linux-build -j{JOBS} --verbose",
    test=f"ctest --test-dir redhat-linux-build --output-on-failure --force-new-ctest-process -j{JOBS}",
    build_dir="redhat-linux-build", debug_paths="debugedit")

# Arch's makepkg.conf, with the options lto and debug (as its packages are
# built), which add LTOFLAGS and DEBUG_CFLAGS and map the source folder to
# where its debug package keeps the sources; its PKGBUILDs' CMake commands,
# run in $srcdir.
ARCH_FLAGS = ("-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 "
              "-Wformat -Werror=format-security -fstack-clash-protection -fcf-protection "
              "-fno-omit-frame-pointer -mno-omit-leaf-frame-pointer")
ARCH_LDFLAGS = ("-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now "
                "-Wl,-z,pack-relative-relocs")
ARCH_EXTRA = "-flto=auto -g -ffile-prefix-map=$srcdir=/usr/src/debug/altsum"
ARCH = dict(
    configure="cmake -B build -S {source} -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -Wno-dev",
    build="cmake --build build", test="ctest --test-dir build --output-on-failure", build_dir="build",
    in_source=False, debug_paths="mapped")

# Debian 12's debhelper (compat 13) for CMake: its options, with
# -DALTSUM_INSTALL_LICENSE=OFF as a package's debian/rules adds it (the
# copyright file carries the licence), its make, and its `make test`; and
# compat 14's install. dpkg-buildflags gives the flags, and debhelper adds
# CPPFLAGS to CFLAGS and CXXFLAGS, for CMake reads no CPPFLAGS.
DEBHELPER_OPTIONS = ("-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_SYSCONFDIR=/etc "
                     "-DCMAKE_INSTALL_LOCALSTATEDIR=/var -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON "
                     "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON "
                     "-DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_INSTALL_RUNSTATEDIR=/run "
                     "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON '-GUnix Makefiles' -DCMAKE_VERBOSE_MAKEFILE=ON")
DEBHELPER = dict(
    configure="mkdir -p {build_dir} && cd {build_dir} && cmake " + DEBHELPER_OPTIONS +
              " {compilers}-DCMAKE_INSTALL_LIBDIR=lib/{multiarch} -DALTSUM_INSTALL_LICENSE=OFF ..",
    build=f"cd {{build_dir}} && make -j{JOBS} 'INSTALL=install --strip-program=true' VERBOSE=1",
    test=f"cd {{build_dir}} && CTEST_OUTPUT_ON_FAILURE=1 make -j{JOBS} test ARGS+=--verbose ARGS+=-j{JOBS}",
    build_dir="obj-{multiarch}", dpkg_flags="debhelper", licence=False, debug_paths="mapped")

# A plain build, as the README has it.
PLAIN = dict(build=f"cmake --build build -j{JOBS}", test=f"ctest --test-dir build -j{JOBS} --output-on-failure",
             build_dir="build")

# What a minimal root for the build holds: Debian's essential packages, and
# these, with what they depend on.
MINIMAL_ROOT = ("build-essential", "cmake", "libgtest-dev", "python3")
# What a machine without GoogleTest lacks.
GOOGLETEST = ("libgtest-dev", "libgmock-dev", "googletest")


@dataclass
class Build:
    """A distribution's build: its commands, each run in the source folder,
    or with IN_SOURCE false in the folder that holds it ($srcdir, for
    Arch), with {source}, {build_dir}, {multiarch} and {compilers} filled
    in; its build folder, relative to the same; the environment that it
    gives them, with dpkg-buildflags' flags where DPKG_FLAGS says so
    ("plain", as exported, or "debhelper", CPPFLAGS added to CFLAGS and
    CXXFLAGS); whether it installs the licence; whether GCC builds it;
    whether its root is a minimal one; whether its builder has a HOME of
    its own that it can write in (as makepkg's user has, and mock's
    builder), where the build must write nothing; whether SHELL is the
    builder's login shell (nobody's, which refuses a login), as `sudo -u
    nobody` leaves it; where its flags leave the debug
    information's paths: mapped away, or whole, for debugedit to rewrite
    ("debugedit" where Debian's debugedit reads the compiler's DWARF); and
    its prefix, below DESTDIR."""
    name: str
    configure: str
    build: str
    test: str
    build_dir: str
    environment: dict = field(default_factory=dict)
    dpkg_flags: str = ""
    in_source: bool = True
    licence: bool = True
    gcc: bool = True
    minimal: bool = False
    home: bool = False
    login_shell: bool = False
    debug_paths: str = ""
    prefix: str = "usr"

    def filled(self, command, source, multiarch):
        compilers = "" if self.gcc else "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "
        return command.format(source=source, build_dir=self.build_dir.format(multiarch=multiarch),
                              multiarch=multiarch, compilers=compilers)

    def steps(self, source, multiarch, destdir):
        """The configure, build, test and install commands, by step."""
        folder = self.build_dir.format(multiarch=multiarch)
        install = f"umask 077 && DESTDIR={shlex.quote(str(destdir))} LC_ALL=C.UTF-8 cmake --install {folder}"
        return {step: self.filled(command, source, multiarch) for step, command in
                (("configure", self.configure), ("build", self.build), ("ctest", self.test), ("install", install))}


def fedora(compiler):
    lto = FEDORA_LTO[compiler]
    flags = FEDORA_FLAGS.format(lto=lto)
    environment = {"CFLAGS": flags, "CXXFLAGS": flags, "LDFLAGS": FEDORA_LDFLAGS.format(lto=lto)}
    if compiler == "clang":
        environment.update(CC="clang", CXX="clang++")
    return environment


ARCH_ENVIRONMENT = {"CFLAGS": f"{ARCH_FLAGS} {ARCH_EXTRA}",
                    "CXXFLAGS": f"{ARCH_FLAGS} -Wp,-D_GLIBCXX_ASSERTIONS {ARCH_EXTRA}",
                    "LDFLAGS": f"{ARCH_LDFLAGS} -flto=auto", "MAKEFLAGS": f"-j{JOBS}"}

BUILDS = {build.name: build for build in [
    Build("debian", configure="cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None "
                              "-DALTSUM_INSTALL_LICENSE=OFF",
          dpkg_flags="plain", licence=False, debug_paths="mapped", login_shell=True, **PLAIN),
    Build("debian_debhelper", **DEBHELPER),
    Build("debian_debhelper_clang", environment={"CC": "clang", "CXX": "clang++"}, gcc=False, **DEBHELPER),
    Build("fedora_gcc", environment=fedora("gcc"), home=True, **FEDORA),
    Build("fedora_clang", environment=fedora("clang"), gcc=False, home=True,
          **{**FEDORA, "debug_paths": "whole"}),
    Build("arch", environment=ARCH_ENVIRONMENT, home=True, **ARCH),
    Build("minimal_root", configure="cmake -S . -B build", minimal=True, prefix="usr/local", **PLAIN),
]}


def builder(cores=None, hidden=()):
    """The command that runs a shell command as a distribution's builder
    does: in a network namespace of its own, with no network; as nobody
    (whose HOME, /nonexistent, cannot be written) where this runs as root,
    else as the user, in a user namespace; on the CPUs CORES where given;
    with the folders HIDDEN covered by empty ones, as if they were not
    there. The environment is only what the command's `env -i` gives it."""
    prefix = ["taskset", "-c", ",".join(map(str, cores))] if cores else []
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        unshare = ["unshare", "--net", *(["--mount"] if hidden else [])]
        become = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]
    else:
        unshare = ["unshare", "--map-current-user", "--net", *(["--mount"] if hidden else [])]
        become = []
    if hidden:
        covers = " && ".join(f"mount -t tmpfs -o ro,size=4k altsum-hidden {shlex.quote(str(folder))}"
                             for folder in hidden)
        return [*prefix, *unshare, "sh", "-c", f'{covers} && exec "$@"', "sh", *become]
    return [*prefix, *unshare, *become]


def hand_over(folder):
    """Makes FOLDER, and all that it holds, the builder's: nobody's, where
    this runs as root."""
    if os.geteuid() != 0:
        return
    nobody = pwd.getpwnam("nobody")
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            os.lchown(os.path.join(top, name), nobody.pw_uid, nobody.pw_gid)
    os.chown(folder, nobody.pw_uid, nobody.pw_gid)


def clean_environment(path="/usr/bin:/bin", **more):
    """What a clean build environment holds: a PATH, HOME where nothing can
    be written (unless the build gives one), a UTF-8 locale, and what the
    build adds; no SHELL, no TERM, nothing of the caller's."""
    return {"PATH": path, "HOME": "/nonexistent", "LC_ALL": "C.UTF-8", **more}


def shell_command(prefix, environment, folder, command):
    return [*prefix, "env", "-i", *(f"{k}={v}" for k, v in environment.items()),
            "/bin/sh", "-c", f"cd {shlex.quote(str(folder))} && {command}"]


def run_as_builder(prefix, environment, folder, command, timeout):
    """A step's run: its exit status and its output, both streams in one.
    A step that outlasts TIMEOUT is a Fault, and it ends with every process
    that it started, in a session of its own."""
    with subprocess.Popen(shell_command(prefix, environment, folder, command), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace",
                          start_new_session=True) as step:
        try:
            text, _ = step.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(step.pid, signal.SIGKILL)
            text, _ = step.communicate()
            raise Fault(f"{command} took more than {timeout} s; the end of its output:\n"
                        + "\n".join(text.splitlines()[-30:])) from None
    return step.returncode, text


def dpkg_buildflags(prefix, folder, debhelper, timeout):
    """dpkg-buildflags' flags, as the builder gets them in the source folder
    (whose path its -ffile-prefix-map maps away); for debhelper, CPPFLAGS
    added to CFLAGS and CXXFLAGS."""
    status, text = run_as_builder(prefix, clean_environment(), folder, "dpkg-buildflags --export=sh", timeout)
    if status != 0:
        raise Fault(f"dpkg-buildflags exited {status}: {text.strip()}")
    flags = {}
    for line in text.splitlines():
        words = shlex.split(line)
        if len(words) == 2 and words[0] == "export":
            name, _, value = words[1].partition("=")
            flags[name] = value
    if debhelper and flags.get("CPPFLAGS"):
        for name in ("CFLAGS", "CXXFLAGS"):
            flags[name] = f"{flags.get(name, '')} {flags['CPPFLAGS']}".strip()
    return flags


def packages_with_dependencies(roots):
    """The installed packages ROOTS and Debian's essential ones, and every
    installed package that they depend on, as dpkg knows them."""
    from debian.deb822 import Deb822
    form = "Package: ${Package}\nEssential: ${Essential}\nProvides: ${Provides}\n" \
           "Pre-Depends: ${Pre-Depends}\nDepends: ${Depends}\n\n"
    listing = subprocess.run(["dpkg-query", "--show", f"--showformat={form}"],
                             capture_output=True, text=True, check=True).stdout
    depends, provided, wanted = {}, {}, list(roots)
    for record in Deb822.iter_paragraphs(listing):
        name = record["Package"]
        depends[name] = relations(record["Pre-Depends"]) + relations(record["Depends"])
        for virtual in relations(record["Provides"]):
            provided.setdefault(virtual[0]["name"], []).append(name)
        if record["Essential"] == "yes":
            wanted.append(name)
    found = set()
    while wanted:
        name = wanted.pop()
        if name in found:
            continue
        found.add(name)
        for alternatives in depends.get(name, []):
            names = [alternative["name"] for alternative in alternatives]
            installed = [n for n in names if n in depends] or [p for n in names for p in provided.get(n, [])]
            wanted.extend(installed[:1])
    return sorted(found & set(depends))


def relations(field):
    """A field of relations to other packages (Depends, Provides), as
    python3-debian parses it: a list of alternatives for each relation."""
    from debian.deb822 import PkgRelation
    return PkgRelation.parse_relations(field) if field.strip() else []


def minimal_path(folder, roots=MINIMAL_ROOT):
    """A folder of links to the commands that a minimal root would have:
    those of ROOTS and the packages they need (the commands that the
    alternatives system names among them too). Returns it, for PATH."""
    packages = packages_with_dependencies(roots)
    listed = subprocess.run(["dpkg-query", "-L", *packages], capture_output=True, text=True).stdout.split("\n")
    commands = {path for path in listed if re.match(r"/(usr/)?s?bin/[^/]+$", path) and os.path.isfile(path)}
    real = {os.path.realpath(path) for path in commands}
    for name in os.listdir("/usr/bin"):
        if os.path.realpath(f"/usr/bin/{name}") in real:
            commands.add(f"/usr/bin/{name}")
    folder = Path(folder)
    folder.mkdir(parents=True)
    for path in sorted(commands):
        link = folder / os.path.basename(path)
        if not link.exists():
            link.symlink_to(path)
    return folder


def folders_of_their_own(packages):
    """The topmost folders whose every file belongs to PACKAGES: what a
    machine without them lacks."""
    listed = subprocess.run(["dpkg-query", "-L", *packages], capture_output=True, text=True).stdout.split("\n")
    theirs = {path for path in listed if path}

    def all_theirs(folder):
        for top, folders, files in os.walk(folder):
            if any(os.path.join(top, name) not in theirs for name in folders + files):
                return False
        return True

    own = sorted(path for path in theirs if os.path.isdir(path) and not os.path.islink(path)
                 and all_theirs(path))
    return [path for path in own if not any(path.startswith(other + "/") for other in own)]


# CTest's line for each test that ran, whatever its verdict.
CTEST_RESULT = re.compile(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.*(?:\*\*\*)?\s*([A-Za-z][A-Za-z ]*?)\s+[\d.]+ sec",
                          re.MULTILINE)


def test_results(ctest_output):
    """Each test that CTest ran, by name, and its verdict: Passed, Failed,
    Skipped, Not Run, Timeout and the like."""
    return dict(CTEST_RESULT.findall(ctest_output))


def test_output(last_test_log, name):
    """What the test NAME wrote, from CTest's log of the run
    (Testing/Temporary/LastTest.log)."""
    text = Path(last_test_log).read_text(encoding="utf-8", errors="replace")
    section = re.search(rf"^\d+/\d+ Testing: {re.escape(name)}\n.*?^Output:\n-+\n(.*?)^<end of output>$",
                        text, re.MULTILINE | re.DOTALL)
    return section.group(1) if section else ""


def skip_reasons(output):
    """The reasons that a test's OUTPUT gives for what it skipped (as
    unittest_run.py lists them), each once."""
    return list(dict.fromkeys(re.findall(r"^  \S+: (.*)$", output, re.MULTILINE)))


# The lines that close a test's output, CTest's and unittest's, which say
# nothing of what went wrong.
CLOSING = re.compile(r"-+|=+|Ran \d+ tests? in .*|FAILED \(.*\)|OK|\s*")


def output_end(output, lines=8):
    """The last LINES of a test's OUTPUT, its closing lines left out."""
    said = output.splitlines()
    while said and CLOSING.fullmatch(said[-1]):
        said.pop()
    return said[-lines:]


def all_passed(build, results, expected, outputs):
    """The tests of a plain build, EXPECTED, and no others, ran, and passed;
    one that skipped passes where its output (in OUTPUTS, by name) gives
    reasons that each name the Debian package to install. A failure is told
    with the end of its output."""
    missing = sorted(set(expected) - set(results))
    if missing:
        raise Fault(f"{build}: tests not found: {' '.join(missing)} (it ran {' '.join(sorted(results))})")
    beyond = sorted(set(results) - set(expected))
    if beyond:
        raise Fault(f"{build}: a plain ctest ran tests beyond the program's: {' '.join(beyond)}")
    wrong = []
    for name, verdict in sorted(results.items()):
        output = outputs.get(name, "")
        reasons = skip_reasons(output)
        if verdict == "Passed" or (verdict == "Skipped" and reasons
                                   and all("apt-get install" in reason for reason in reasons)):
            continue
        said = "; ".join(reasons) if verdict == "Skipped" else "\n    ".join(output_end(output))
        wrong.append(f"{name} {verdict}{': ' + said if said else ''}")
    if wrong:
        raise Fault(f"{build}: not every test passed: " + "\n  ".join(wrong))


def contiguous(words, part):
    """Where the words PART stand together in WORDS, or -1."""
    for start in range(len(words) - len(part) + 1):
        if words[start:start + len(part)] == part:
            return start
    return -1


# What a build must not add over the flags that it is given: a CPU, a
# tuning, an optimisation level (but its variants' -O3), warnings made
# errors (but format-security, which the hardening makes one).
OVERRIDING = re.compile(r"-march=.*|-mtune=.*|-mcpu=.*|-O[0-9sgz]?|-Ofast|-Werror(=.*)?")
VARIANT = re.compile(r"/src/sum_[a-z0-9]+\.cpp$")


def flags_kept(build, compile_commands, given):
    """Each compile command of the program's sources (src/) holds the flags
    GIVEN, in their order, and adds none that overrides them; nor any
    _FORTIFY_SOURCE, where they give one."""
    entries = [entry for entry in json.loads(Path(compile_commands).read_text(encoding="utf-8"))
               if re.search(r"/src/[^/]+\.cpp$", entry["file"])]
    if not entries:
        raise Fault(f"{build}: no compile command of src/ in {compile_commands}")
    given_words = shlex.split(given)
    fortified = any("_FORTIFY_SOURCE" in word for word in given_words)
    problems = []
    for entry in entries:
        words = shlex.split(entry["command"])
        start = contiguous(words, given_words)
        if start < 0:
            problems.append(f"{entry['file']} is compiled without the flags given: {entry['command']}")
            continue
        added = words[:start] + words[start + len(given_words):]
        overriding = [word for word in added if OVERRIDING.fullmatch(word)
                      and word != "-Werror=format-security"
                      and not (word == "-O3" and VARIANT.search(entry["file"]))]
        if fortified:
            overriding += [word for word in added if "_FORTIFY_SOURCE" in word]
        if overriding:
            problems.append(f"{entry['file']} is compiled with {' '.join(overriding)} over the flags given")
    if problems:
        raise Fault(f"{build}: " + "\n".join(problems))


FORTIFY_WARNING = re.compile(r"^.*warning:.*_FORTIFY_SOURCE.*$", re.MULTILINE)


def no_fortify_warning(build, text):
    """The build printed no warning about _FORTIFY_SOURCE: a redefinition,
    or a level that the optimisation cannot give."""
    found = FORTIFY_WARNING.findall(text)
    if found:
        raise Fault(f"{build}: {len(found)} warnings about _FORTIFY_SOURCE, the first: {found[0].strip()}")


def tree(root):
    """Each path under ROOT, its folders ending in /, with its octal mode."""
    found = {}
    for top, folders, files in os.walk(root):
        for name in folders + files:
            path = Path(top) / name
            relative = path.relative_to(root).as_posix() + ("/" if path.is_dir() else "")
            found[relative] = f"{path.lstat().st_mode & 0o7777:04o}"
    return found


def installed_tree(prefix, licence):
    """What a build installs under DESTDIR, in PREFIX, with each path's
    mode: the program, its manual page, the README and the release notes,
    and with LICENCE the licence where Fedora and Arch keep it."""
    files = {f"{prefix}/bin/altsum": "0755", f"{prefix}/share/man/man1/altsum.1": "0644",
             f"{prefix}/share/doc/altsum/README.md": "0644", f"{prefix}/share/doc/altsum/NEWS.md": "0644"}
    if licence:
        files[f"{prefix}/share/licenses/altsum/LICENSE"] = "0644"
    expected = dict(files)
    for path in files:
        parts = path.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            expected["/".join(parts[:depth]) + "/"] = "0755"
    return expected


def same_tree(build, found, expected):
    if found != expected:
        missing = sorted(set(expected) - set(found))
        extra = sorted(set(found) - set(expected))
        modes = sorted(f"{path} {found[path]} (not {expected[path]})" for path in set(found) & set(expected)
                       if found[path] != expected[path])
        raise Fault(f"{build} installs another tree than expected: it lacks {missing or 'nothing'}, holds "
                    f"{extra or 'nothing'} besides, and has {modes or 'no'} other modes")
