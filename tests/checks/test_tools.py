# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The table of tools reaches shell, CMake and Python as the table holds it:
a tool by its name or by the first pattern that matches it, values with
blanks and quotes whole, a package once, the tools that a word needs and
none that a longer word does; a tool without a row an error that names it,
never another row's package; and a missing tool a skip that names its
package.

Each case reads a small table of its own with copies of the real readers,
which take the table beside them; and the shipped table's packages are
held to dpkg's records of the tools that this machine has."""
import glob
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import tools

TABLE = """\
# A comment, which the reader passes over.
tool              | kind    | package              | needed_by
sh                | program | fixture-shell        | test release
no-such-tool-here | program | fixture-absent       | release packages
qemu-x86_64       | program | fixture-native-qemu  | matrix
qemu-*            | program | fixture-qemu         | matrix
json              | module  | fixture-json         | checks
no_such.module    | module  | fixture-no-module    | checks
A "quoted" it's   | files   | fixture-shell        | prerelease
"""
ROWS = [
    ["sh", "program", "fixture-shell", "test release"],
    ["no-such-tool-here", "program", "fixture-absent", "release packages"],
    ["qemu-x86_64", "program", "fixture-native-qemu", "matrix"],
    ["qemu-*", "program", "fixture-qemu", "matrix"],
    ["json", "module", "fixture-json", "checks"],
    ["no_such.module", "module", "fixture-no-module", "checks"],
    ['A "quoted" it\'s', "files", "fixture-shell", "prerelease"],
]


class TableFixture(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.folder = work.name
        for reader in ("tools.sh", "tools.cmake"):
            shutil.copy(os.path.join(os.path.dirname(tools.READER), reader), self.folder)
        with open(os.path.join(self.folder, "tools.txt"), "w", encoding="utf-8") as table:
            table.write(TABLE)
        self.reader = os.path.join(self.folder, "tools.sh")

    def shell(self, *arguments, environment=None):
        return subprocess.run(["/bin/sh", self.reader, *arguments], capture_output=True, text=True,
                              env=environment)


class ShellReader(TableFixture):
    def lines(self, *arguments):
        done = self.shell(*arguments)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [line.split("\t") for line in done.stdout.splitlines()]

    def test_rows_are_the_tables(self):
        self.assertEqual(self.lines("rows"), ROWS)

    def test_each_package_once_in_the_tables_order(self):
        self.assertEqual(self.lines("packages"), [[row[2]] for row in ROWS[:-1]])

    def test_the_tools_that_a_word_needs(self):
        self.assertEqual(self.lines("needed-by", "release"), [row[:3] for row in ROWS[:2]])
        self.assertEqual(self.lines("needed-by", "package"), [])

    def test_a_tool_by_its_name_or_the_first_pattern_that_matches_it(self):
        self.assertEqual(self.lines("find", "qemu-x86_64", "qemu-arm", "json", 'A "quoted" it\'s'), [
            ["qemu-x86_64", "program", "fixture-native-qemu"], ["qemu-arm", "program", "fixture-qemu"],
            ["json", "module", "fixture-json"], ['A "quoted" it\'s', "files", "fixture-shell"]])

    def test_a_tool_without_a_row_fails_naming_it(self):
        done = self.shell("find", "sh", "vax-as", "qemu")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "sh\tprogram\tfixture-shell\n")
        self.assertEqual(done.stderr.splitlines(), [
            f"tools.sh: the table of tools ({self.folder}/tools.txt) has no row for {name}"
            for name in ("vax-as", "qemu")])

    def test_it_needs_no_path(self):
        done = self.shell("find", "qemu-arm", environment={})
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "qemu-arm\tprogram\tfixture-qemu\n", ""))


class CMakeReader(TableFixture):
    def read(self, *arguments):
        """altsum_tools's list, given ARGUMENTS whole, one item a line; and
        cmake's run."""
        tools.need(self, "cmake")
        out = os.path.join(self.folder, "values")
        script = os.path.join(self.folder, "read.cmake")
        given = " ".join(f"[=[{argument}]=]" for argument in arguments)
        with open(script, "w", encoding="utf-8") as file:
            file.write(f"include({self.folder}/tools.cmake)\n"
                       f"altsum_tools(found {given})\n"
                       f'list(JOIN found "\\n" lines)\n'
                       f'file(WRITE {out} "${{lines}}")\n')
        done = subprocess.run(["cmake", "-P", script], capture_output=True, text=True)
        lines = None
        if done.returncode == 0:
            with open(out, encoding="utf-8") as file:
                lines = file.read().splitlines()
        return lines, done

    def test_the_tools_that_a_word_needs(self):
        lines, done = self.read("needed-by", "release")
        self.assertEqual(lines, [value for row in ROWS[:2] for value in row[:3]], done.stderr)

    def test_a_tool_by_a_pattern_with_blanks_and_quotes_whole(self):
        lines, done = self.read("find", "qemu-riscv64", ROWS[-1][0])
        self.assertEqual(lines, ["qemu-riscv64", "program", "fixture-qemu"] + [ROWS[-1][0]] + ROWS[-1][1:3],
                         done.stderr)

    def test_a_tool_without_a_row_stops_naming_it(self):
        lines, done = self.read("find", "vax-as")
        self.assertIsNone(lines)
        self.assertRegex(done.stderr, r"has no row for\s+vax-as")


class PythonReader(TableFixture):
    def test_rows_and_packages(self):
        self.assertEqual(tools.rows(self.reader), [dict(zip(tools.COLUMNS, row)) for row in ROWS])
        self.assertEqual(tools.package_of("qemu-arm", reader=self.reader), "fixture-qemu")

    def test_a_tool_without_a_row_raises_naming_it(self):
        with self.assertRaisesRegex(LookupError, "has no row for vax-as"):
            tools.find("sh", "vax-as", reader=self.reader)

    def test_what_is_lacking_names_its_packages(self):
        for names, said in (
                (("sh", "json"), ""),
                (("no-such-tool-here", "sh", "json"), "no-such-tool-here missing (apt-get install fixture-absent)"),
                (("no_such.module", "no-such-tool-here"),
                 "no-such-tool-here missing (apt-get install fixture-absent); "
                 f"{sys.executable} has no no_such.module (apt-get install fixture-no-module)")):
            with self.subTest(names=names):
                self.assertEqual(tools.lacking(*names, reader=self.reader), said)

    def test_a_test_that_lacks_a_tool_is_skipped_naming_its_package(self):
        with self.assertRaisesRegex(unittest.SkipTest, r"^no-such-tool-here missing \(apt-get install fixture-absent\)$"):
            tools.need(self, "sh", "no-such-tool-here", reader=self.reader)
        tools.need(self, "sh", "json", reader=self.reader)


class RealTable(unittest.TestCase):
    """The shipped table's rows are each of a kind that the readers know,
    needed by what its header names, one for each tool; and each names the
    package that brings its tool."""
    KINDS = {"program", "module", "files"}
    NEEDED_BY = {"test", "matrix", "checks", "lint", "fuzz", "bench", "release", "package"}

    def test_every_row_reads(self):
        table = tools.rows()
        self.assertTrue(table)
        for row in table:
            with self.subTest(tool=row["tool"]):
                self.assertIn(row["kind"], self.KINDS)
                self.assertTrue(row["package"])
                words = set(row["needed_by"].split())
                self.assertTrue(words)
                self.assertLessEqual(words, self.NEEDED_BY)
        names = [row["tool"] for row in table]
        self.assertEqual(len(names), len(set(names)), "a tool has two rows")

    def test_each_program_comes_with_its_package(self):
        """Each program of the table that this machine has on Debian's
        PATH, or each module of Debian's Python, is a file of the package
        that its row names, or of one that the package depends on, as dpkg
        records them: what installing that package, without its
        recommendations, brings. The file of a program that is a link (an
        alternative) is the one that the link leads to."""
        tools.need(self, "debian.deb822")
        from debian.deb822 import Deb822, PkgRelation
        brings = {}
        status = subprocess.run(["dpkg-query", "-W", "-f=Package: ${Package}\nProvides: ${Provides}\n"
                                 "Depends: ${Depends}\nPre-Depends: ${Pre-Depends}\n\n"],
                                capture_output=True, text=True, check=True).stdout
        def relations(field):
            return [alternative["name"] for relation in PkgRelation.parse_relations(field)
                    for alternative in relation] if field.strip() else []

        for record in Deb822.iter_paragraphs(status):
            name = record["Package"]
            for provided in relations(record.get("Provides", "")):
                brings.setdefault(provided, set()).add(name)
            brings.setdefault(name, set()).update(relations(record.get("Depends", ""))
                                                  + relations(record.get("Pre-Depends", "")))

        def brought_by(package):
            seen, waiting = set(), [package]
            while waiting:
                each = waiting.pop()
                if each not in seen:
                    seen.add(each)
                    waiting.extend(brings.get(each, ()))
            return seen

        found = {}
        for row in tools.rows():
            if row["kind"] == "program":
                found[row["tool"]] = next((sorted(matches)[0] for folder in ("/usr/sbin", "/usr/bin", "/sbin", "/bin")
                                           for matches in [glob.glob(os.path.join(folder, row["tool"]))] if matches),
                                          None)
            elif row["kind"] == "module" and sys.executable == "/usr/bin/python3":
                spec = importlib.util.find_spec(row["tool"])
                found[row["tool"]] = spec.origin if spec else None
        # dpkg records a file by the path that its package gives, which with
        # /usr merged may be the /bin or /sbin one.
        aliases = {}
        for tool, path in found.items():
            if path:
                paths = {path, os.path.realpath(path)}
                aliases[tool] = paths | {re.sub(r"^/usr/(s?bin)/", r"/\1/", p) for p in paths}
        owned = subprocess.run(["dpkg-query", "-S", *sorted(set().union(*aliases.values()))], capture_output=True,
                               text=True).stdout
        owners_of = {}
        for line in owned.splitlines():
            names, _, path = line.rpartition(": ")
            owners_of[path] = {name.strip().split(":")[0] for name in names.split(",")}
        for row in tools.rows():
            if row["tool"] not in found:
                continue
            with self.subTest(tool=row["tool"]):
                if row["tool"] not in aliases:
                    self.skipTest(f"{row['tool']} is not on this machine")
                owners = set().union(*(owners_of.get(path, set()) for path in aliases[row["tool"]]))
                self.assertTrue(owners & brought_by(row["package"]),
                                f"{os.path.realpath(found[row['tool']])}, {row['tool']}, is a file of "
                                f"{sorted(owners) or 'no package'}: installing {row['package']}, as the table "
                                "says, does not bring it")


if __name__ == "__main__":
    unittest.main()
