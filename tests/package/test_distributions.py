# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The release's source archive, built as distributions build it
(distributions.py has each build's flags and commands): Debian's, with
dpkg-buildflags and with debhelper's CMake options, by GCC and by Clang;
Fedora's, by GCC and by Clang with ThinLTO; Arch's; and a minimal root's,
the README's plain commands with only build-essential, cmake, libgtest-dev
and python3 on PATH. Each runs offline (a network namespace of its own),
as nobody, whose HOME cannot be written (or, for Fedora's and Arch's,
whose builders have one, an empty HOME of its own), with nothing in its
environment but what the build gives it (for Debian's plain build, SHELL
as `sudo -u nobody` leaves it: nobody's login shell, which refuses), on
two CPUs, the machine busy with the other checks: configure, build, ctest,
and `DESTDIR=... cmake --install` under umask 077, each timed. Its class
checks that:

- each step succeeds, and every test that a plain build has (those that
  the test build has outside its labels, which the build gives as
  ALTSUM_PLAIN_TESTS) ran and passed; only in the minimal root may a test
  skip, naming the Debian package that it lacks;
- the compile commands of the program's sources hold the flags given, and
  the build adds none that overrides them; no warning about
  _FORTIFY_SOURCE is printed;
- the tree installed is the expected one, with its modes, and its program
  answers 7 with 4; the source folder is left as it was, and a HOME
  that the builder could write in is left empty;
- the debug information's paths are the distribution's to place: mapped
  away by its own flags (Debian's, Arch's), or whole, so that debugedit
  lists the sources, as Fedora's find-debuginfo reads them;
- each build by GCC calls the fortified functions (_chk).

And on a machine without GoogleTest (its folders hidden), configuring with
the tests fails, saying what to install and how to build without them,
and without the tests it builds and installs."""
import os
import pwd
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from e2e import program
from package import distributions, release
from package.distributions import BUILDS, Fault
from package.release import DIST, TOP, facts, need

STEP_TIMEOUT = 300
ANSWER_TO_SEVEN = program.PROMPT + b"\n" + program.RESULT_HEAD + b"4"
LOGS = TOP / "build" / "distributions"


def source_archive():
    name = facts("windows")["source_archive"]
    return DIST / f"{name}.tar.gz", name


def multiarch():
    return release.output(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).strip()


def cores_for(index):
    """Two of the CPUs that this may run on, a pair of its own for each
    build where there are enough."""
    cpus = sorted(os.sched_getaffinity(0))
    return [cpus[(2 * index) % len(cpus)], cpus[(2 * index + 1) % len(cpus)]]


def snapshot(folder, leaving_out):
    """Each file under FOLDER with its size and time, but for those under
    LEAVING_OUT (the build folder)."""
    found = {}
    for top, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if Path(top, f) != leaving_out]
        for name in files + folders:
            path = Path(top, name)
            status = path.lstat()
            found[str(path.relative_to(folder))] = (status.st_size, status.st_mtime_ns)
    return found


class Unpacked:
    """The source archive unpacked in a work folder of the builder's own,
    under the system's temporary folder (which every user can reach), with
    SOURCE_PARENT the folder inside it that holds the source."""

    def __init__(self, name, source_parent=""):
        archive, self.source_name = source_archive()
        self.work = Path(tempfile.mkdtemp(prefix=f"altsum-{name}-"))
        os.chmod(self.work, 0o755)
        parent = self.work / source_parent
        parent.mkdir(parents=True, exist_ok=True)
        release.run(["tar", "-xzf", archive, "-C", parent])
        self.source = parent / self.source_name
        self.destdir = self.work / "installed"
        self.home = self.work / "home"
        self.home.mkdir()
        distributions.hand_over(self.work)

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)


class DistributionBuild:
    """The checks of the build BUILD (a distributions.Build), the INDEX-th."""
    build = None
    index = 0

    @classmethod
    def setUpClass(cls):
        build = cls.build
        cls.unpacked = Unpacked(build.name, "" if build.in_source else "src")
        cls.addClassCleanup(cls.unpacked.remove)
        cls.folder = cls.unpacked.source if build.in_source else cls.unpacked.source.parent
        cls.multiarch = multiarch()
        cls.build_dir = cls.folder / build.build_dir.format(multiarch=cls.multiarch)
        cls.prefix = distributions.builder(cores_for(cls.index))
        environment = dict(build.environment)
        if build.dpkg_flags:
            environment.update(distributions.dpkg_buildflags(cls.prefix, cls.unpacked.source,
                                                             build.dpkg_flags == "debhelper", STEP_TIMEOUT))
        for name, value in environment.items():
            environment[name] = value.replace("$srcdir", str(cls.unpacked.work / "src"))
        cls.given = environment
        path = "/usr/bin:/bin"
        if build.minimal:
            path = str(distributions.minimal_path(cls.unpacked.work / "minimal-root-commands"))
        # CMake reads whether to write compile_commands.json from here, so
        # that the build's own commands stay as the distribution has them.
        if build.home:
            environment["HOME"] = str(cls.unpacked.home)
        if build.login_shell:
            environment["SHELL"] = pwd.getpwnam("nobody").pw_shell
        cls.environment = distributions.clean_environment(path, CMAKE_EXPORT_COMPILE_COMMANDS="ON",
                                                          **environment)
        cls.source_before = snapshot(cls.unpacked.source, cls.build_dir)
        cls.outcomes, cls.times = {}, {}
        LOGS.mkdir(parents=True, exist_ok=True)
        for step, command in build.steps(cls.unpacked.source_name, cls.multiarch, cls.unpacked.destdir).items():
            started = time.monotonic()
            status, text = distributions.run_as_builder(cls.prefix, cls.environment, cls.folder, command,
                                                        STEP_TIMEOUT)
            cls.times[step] = time.monotonic() - started
            cls.outcomes[step] = (status, text)
            (LOGS / f"{build.name}.{step}.log").write_text(f"$ {command}\n{text}", encoding="utf-8")
            # What a failing ctest leaves is installed all the same, to be
            # checked too.
            if status != 0 and step != "ctest":
                break
        cls.report()

    @classmethod
    def report(cls):
        times = ", ".join(f"{step} {seconds:.1f} s" for step, seconds in cls.times.items())
        cls.results = distributions.test_results(cls.outcomes.get("ctest", (1, ""))[1])
        log = cls.build_dir / "Testing" / "Temporary" / "LastTest.log"
        cls.outputs = {name: distributions.test_output(log, name) for name, verdict in cls.results.items()
                       if verdict != "Passed"}
        skipped = {name: distributions.skip_reasons(cls.outputs[name]) for name, verdict in cls.results.items()
                   if verdict == "Skipped"}
        passed = sum(verdict == "Passed" for verdict in cls.results.values())
        print(f"{cls.build.name}: {times}; {len(cls.results)} tests run: {passed} passed, {len(skipped)} skipped"
              + "".join(f"\n  {name} skipped: {'; '.join(reasons)}" for name, reasons in skipped.items()),
              flush=True)

    def step(self, name):
        """The step's output, the step failing the test where it failed."""
        if name not in self.outcomes:
            self.fail(f"{self.build.name}: no {name}: a step before it failed")
        status, text = self.outcomes[name]
        if status != 0:
            self.fail(f"{self.build.name}: {name} exited {status}; the end of its output:\n"
                      + "\n".join(text.splitlines()[-40:]))
        return text

    def program(self):
        return self.unpacked.destdir / self.build.prefix / "bin" / "altsum"

    def test_every_step_succeeds(self):
        for name in ("configure", "build", "ctest", "install"):
            self.step(name)

    def test_every_test_passes(self):
        if "ctest" not in self.outcomes:
            self.step("ctest")
        expected = os.environ.get("ALTSUM_PLAIN_TESTS", "").split()
        self.assertTrue(expected, "ALTSUM_PLAIN_TESTS is not set: the build sets it for this test")
        skipped = sorted(name for name, verdict in self.results.items() if verdict == "Skipped")
        if skipped and not self.build.minimal:
            raise Fault(f"{self.build.name}: tests skipped, where everything that they need is here: "
                        f"{' '.join(skipped)}")
        distributions.all_passed(self.build.name, self.results, expected, self.outputs)
        self.step("ctest")

    def test_prints_no_fortify_warning(self):
        distributions.no_fortify_warning(self.build.name, self.step("configure") + self.step("build"))

    def test_installs_the_expected_tree(self):
        self.step("install")
        distributions.same_tree(self.build.name, distributions.tree(self.unpacked.destdir / ""),
                                distributions.installed_tree(self.build.prefix, self.build.licence))

    def test_installed_program_answers(self):
        self.step("install")
        answer = subprocess.run([self.program()], input=b"7\n", capture_output=True, timeout=60)
        self.assertEqual((answer.stdout, answer.returncode), (ANSWER_TO_SEVEN, 0),
                         f"{self.build.name}: the installed program, given 7")

    def test_leaves_the_source_as_it_was(self):
        self.step("install")
        after = snapshot(self.unpacked.source, self.build_dir)
        changed = sorted(path for path in set(after) | set(self.source_before)
                         if after.get(path) != self.source_before.get(path))
        self.assertEqual(changed, [], f"{self.build.name} wrote in the source folder, not in its build folder")


class OwnHome:
    def test_writes_nothing_in_its_home(self):
        self.step("install")
        written = sorted(distributions.tree(self.unpacked.home))
        self.assertFalse(written, f"{self.build.name} wrote in its builder's HOME, where a build writes nothing: "
                         + ", ".join(written))


class GivenFlags:
    def test_compiles_with_the_flags_given(self):
        self.step("build")
        distributions.flags_kept(self.build.name, self.build_dir / "compile_commands.json",
                                 self.given["CXXFLAGS"])


class MappedDebugPaths:
    def test_debug_paths_are_mapped_by_the_distributions_flags(self):
        self.step("install")
        program_bytes = self.program().read_bytes()
        self.assertFalse(str(self.unpacked.work).encode() in program_bytes,
                         f"{self.build.name}: the program holds the build's path, {self.unpacked.work}, "
                         "where the distribution's -ffile-prefix-map maps every path of its debug information")
        self.assertTrue(b"main.cpp" in program_bytes, f"{self.build.name}: the program has no debug information")


class DebugeditPaths:
    def test_debugedit_lists_the_sources(self):
        """As Fedora's find-debuginfo asks debugedit for the sources of a
        program, to put them in its -debugsource package."""
        need(self, "debugedit")
        self.step("install")
        with tempfile.TemporaryDirectory() as work:
            copy, listing = Path(work) / "altsum", Path(work) / "sources"
            shutil.copy(self.program(), copy)
            release.run(["debugedit", "-b", self.unpacked.work, "-d", "/usr/src/debug", "-l", listing, copy])
            listed = set(listing.read_bytes().decode().split("\0"))
        expected = {f"{self.unpacked.source_name}/src/{path.name}"
                    for path in (self.unpacked.source / "src").glob("*.cpp")}
        self.assertTrue(expected, "no src/*.cpp in the source archive")
        missing = sorted(expected - listed)
        self.assertEqual(missing, [], f"{self.build.name}: debugedit does not list these sources of the "
                         f"program (it lists {sorted(listed)})")


class WholeDebugPaths:
    def test_debug_paths_name_the_sources_whole(self):
        """Each source of the program is named by its whole path in the
        build, where debugedit finds it: Clang's DWARF 5, which Debian's
        debugedit 5.0 cannot read (DW_FORM_strx1), read by readelf."""
        need(self, "readelf")
        self.step("install")
        names = set(re.findall(r"DW_AT_name\s*:.*?: (/\S+)$",
                               release.output(["readelf", "--debug-dump=info", self.program()]), re.MULTILINE))
        expected = {str(path) for path in (self.unpacked.source / "src").glob("*.cpp")}
        self.assertTrue(expected, "no src/*.cpp in the source archive")
        self.assertEqual(sorted(expected - names), [], f"{self.build.name}: sources that the debug "
                         f"information does not name by their whole path (it names {sorted(names)})")


class Fortified:
    def test_calls_fortified_functions(self):
        need(self, "nm")
        self.step("install")
        self.assertRegex(release.output(["nm", "-D", self.program()]),
                         r"__[a-z]*_chk@", f"{self.build.name}: no fortified call among the program's imports")


class WithoutGoogleTest(unittest.TestCase):
    """A machine without GoogleTest: the README's plain commands stop at
    configure, saying what to install and how to build without the tests;
    with -DBUILD_TESTING=OFF it builds and installs, and its program
    answers."""

    @classmethod
    def setUpClass(cls):
        cls.unpacked = Unpacked("without-googletest")
        cls.addClassCleanup(cls.unpacked.remove)
        cls.hidden = distributions.folders_of_their_own(distributions.GOOGLETEST)
        cls.prefix = distributions.builder(cores_for(len(BUILDS)), hidden=cls.hidden)
        cls.environment = distributions.clean_environment()
        cls.outcomes = {}
        for step, command in [("configure", "cmake -S . -B b"),
                              ("configure without the tests", "cmake -S . -B b -DBUILD_TESTING=OFF"),
                              ("build", f"cmake --build b -j{distributions.JOBS}"),
                              ("install", f"DESTDIR={shlex.quote(str(cls.unpacked.destdir))} cmake --install b")]:
            cls.outcomes[step] = distributions.run_as_builder(cls.prefix, cls.environment, cls.unpacked.source,
                                                              command, STEP_TIMEOUT)
            LOGS.mkdir(parents=True, exist_ok=True)
            (LOGS / f"without_googletest.{step.replace(' ', '_')}.log").write_text(
                f"$ {command}\n{cls.outcomes[step][1]}", encoding="utf-8")

    def test_googletest_is_hidden(self):
        self.assertIn("/usr/include/gtest", self.hidden, "GoogleTest's headers are not among what is hidden")

    def test_configure_says_what_to_do(self):
        status, text = self.outcomes["configure"]
        self.assertNotEqual(status, 0, "configured with the tests, without GoogleTest")
        for words in ("libgtest-dev", "-DBUILD_TESTING=OFF"):
            self.assertIn(words, text, f"configure's failure without GoogleTest does not name {words}")

    def test_builds_and_installs_without_the_tests(self):
        for step in ("configure without the tests", "build", "install"):
            status, text = self.outcomes[step]
            self.assertEqual(status, 0, f"{step}: " + "\n".join(text.splitlines()[-30:]))
        distributions.same_tree("without GoogleTest", distributions.tree(self.unpacked.destdir / ""),
                                distributions.installed_tree("usr/local", licence=True))
        answer = subprocess.run([self.unpacked.destdir / "usr/local/bin/altsum"], input=b"7\n",
                                capture_output=True, timeout=60)
        self.assertEqual(answer.stdout, ANSWER_TO_SEVEN, "the program built without the tests, given 7")


for index, build in enumerate(BUILDS.values()):
    mixins = []
    if build.environment.get("CXXFLAGS") or build.dpkg_flags:
        mixins.append(GivenFlags)
    if build.debug_paths == "mapped":
        mixins.append(MappedDebugPaths)
    if build.debug_paths == "debugedit":
        mixins.append(DebugeditPaths)
    if build.debug_paths == "whole":
        mixins.append(WholeDebugPaths)
    if build.gcc:
        mixins.append(Fortified)
    if build.home:
        mixins.append(OwnHome)
    globals()[f"Build_{build.name}"] = type(f"Build_{build.name}", (*mixins, DistributionBuild, unittest.TestCase),
                                            {"build": build, "index": index})

if __name__ == "__main__":
    unittest.main()
