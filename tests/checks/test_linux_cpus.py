# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The table of Linux CPUs reaches shell, CMake and Python as the table
holds it: values with blanks, quotes, dollars and backslashes whole, "-" as
nothing, and a CPU without a row an error, not the values of another.

Each case reads a small table of its own with the real readers
(table_fixture)."""
import os
import subprocess
import tempfile
import unittest

import linux_cpus
import tools
from checks import table_fixture

# A row whose values are what a shell's or CMake's quoting could lose.
COLUMNS = ["deb", "triple", "baseline", "protection", "beyond", "remark"]
ODD_ROW = {
    "deb": "odd",
    "triple": "odd-linux-gnu",
    "baseline": "-march=odd -mfpu=some thing",
    "protection": "",
    "beyond": ".set dsp\\n addu.qb $t0, $t1, $t2",
    "remark": "it's \"quoted\" ]==] and ${braced}",
}
PLAIN_ROW = {"deb": "plain", "triple": "plain-linux-gnu", "baseline": "-march=plain",
             "protection": "-fcf-protection", "beyond": "nop", "remark": "none"}


class TableFixture(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.folder = work.name
        self.reader = table_fixture.write_table(self.folder, COLUMNS, [PLAIN_ROW, ODD_ROW])


class ShellReader(TableFixture):
    def evaluated(self, deb):
        """The columns' values after eval of the reader's row in sh -u."""
        names = " ".join(f'"${name}"' for name in COLUMNS)
        script = f'eval "$(sh "$1" row deb "$2")" && printf "%s\\0" {names}'
        return subprocess.run(["sh", "-u", "-c", script, "sh", self.reader, deb],
                              capture_output=True, text=True)

    def test_a_row_is_assigned_whole(self):
        for row in (ODD_ROW, PLAIN_ROW):
            with self.subTest(row=row["deb"]):
                run = self.evaluated(row["deb"])
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(dict(zip(COLUMNS, run.stdout.split("\0"))), row, run.stderr)

    def test_a_cpu_without_a_row_fails_naming_it(self):
        run = self.evaluated("sparc64")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no row whose deb is sparc64", run.stderr)

    def test_a_column_lists_every_row(self):
        run = subprocess.run(["sh", self.reader, "column", "baseline"],
                             capture_output=True, text=True, check=True)
        self.assertEqual(run.stdout.splitlines(), [PLAIN_ROW["baseline"], ODD_ROW["baseline"]])


class CMakeReader(TableFixture):
    def read(self, deb):
        """The columns as altsum_linux_cpu gives them, one a line after the
        found flag."""
        tools.need(self, "cmake")
        out = os.path.join(self.folder, "values")
        pairs = " ".join(f"{name} value_{name}" for name in COLUMNS)
        writes = "".join(f'file(APPEND {out} "${{value_{name}}}\\n")\n' for name in COLUMNS)
        script = os.path.join(self.folder, "read.cmake")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f"include({self.folder}/linux-cpus.cmake)\n"
                    f"altsum_linux_cpu(deb {deb} FOUND found {pairs})\n"
                    f'file(WRITE {out} "${{found}}\\n")\n'
                    f"if(found)\n{writes}endif()\n")
        subprocess.run(["cmake", "-P", script], check=True, capture_output=True)
        with open(out, encoding="utf-8") as f:
            return f.read().splitlines()

    def test_a_row_is_set_whole(self):
        values = self.read("odd")
        self.assertEqual(values[0], "TRUE")
        self.assertEqual(dict(zip(COLUMNS, values[1:])), ODD_ROW)

    def test_a_cpu_without_a_row_is_not_found(self):
        self.assertEqual(self.read("sparc64"), ["FALSE"])


class PythonReader(TableFixture):
    def test_rows_are_the_tables(self):
        self.assertEqual(linux_cpus.rows(self.reader), [PLAIN_ROW, ODD_ROW])

    def test_a_row_by_any_column(self):
        self.assertEqual(linux_cpus.row("triple", "odd-linux-gnu", self.reader), ODD_ROW)
        self.assertEqual(linux_cpus.column("deb", self.reader), ["plain", "odd"])

    def test_a_cpu_without_a_row_raises_naming_it(self):
        with self.assertRaisesRegex(LookupError, "no row whose deb is sparc64"):
            linux_cpus.row("deb", "sparc64", self.reader)

    def test_an_unknown_column_raises_naming_it(self):
        with self.assertRaisesRegex(KeyError, "no column endianness"):
            linux_cpus.row("endianness", "little", self.reader)
        with self.assertRaisesRegex(KeyError, "no column endianness"):
            linux_cpus.column("endianness", self.reader)


class RealTable(unittest.TestCase):
    """The shipped table reads alike in each language."""

    def test_every_row_reads_alike_in_shell_and_python(self):
        for cpu in linux_cpus.rows():
            with self.subTest(row=cpu["deb"]):
                names = " ".join(f'"${name}"' for name in cpu)
                script = f'eval "$(sh "$1" row deb "$2")" && printf "%s\\0" {names}'
                run = subprocess.run(["sh", "-u", "-c", script, "sh", linux_cpus.READER,
                                      cpu["deb"]], capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.split("\0")[:-1], list(cpu.values()))


if __name__ == "__main__":
    unittest.main()
