# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The checks of the documents (document_checks.py) fail where they must,
saying why, and pass where the documents agree: each case writes small
documents, a stand-in program and a table of Linux CPUs of its own."""
import os
import tempfile
import textwrap
import unittest
from unittest import mock

import document_checks
from checks import table_fixture

# A stand-in for the program: its dialogue for 5, and its error messages
# for the inputs that cause them; ON_EMPTY makes its answer to empty input
# wrong: silent, with another status, or on two lines.
STAND_IN = r"""#!/bin/sh
input=$(cat 2>/dev/null) || { echo "altsum: read error: Is a directory" >&2; exit 1; }
case $input in
'') case ${ON_EMPTY-} in
    silent) exit 0 ;;
    status_2) echo "altsum: expected a whole number for n" >&2; exit 2 ;;
    two_lines) printf 'altsum: expected a whole number for n\naltsum: again\n' >&2; exit 1 ;;
    esac
    echo "altsum: expected a whole number for n" >&2; exit 1 ;;
2147483648) echo "altsum: n is out of range (-2147483648 to 2147483647)" >&2; exit 1 ;;
esac
printf 'Enter the value for n: \nSum of the first n terms= 3' 2>/dev/null ||
    { echo "altsum: write error: No space left on device" >&2; exit 1; }
"""

README_TEXTS = """\
At a console:

    $ altsum
    Enter the value for n: 5

    Sum of the first n terms= 3$
"""

MANUAL = r""".SH DESCRIPTION
.RB \(lq "Enter\ the\ value\ for\ n:\ " \(rq
.RB \(lq "Sum\ of\ the\ first\ n\ terms=\ " \(rq
.SH EXAMPLES
.EX
$ altsum
Enter the value for n: 5

Sum of the first n terms= 3$
.EE
.SH DIAGNOSTICS
.TP
.B altsum: expected a whole number for n
Nothing to read.
.TP
.B altsum: n is out of range (\-2147483648 to 2147483647)
Too large.
.TP
.BI "altsum: read error: " reason
Cannot read.
.TP
.BI "altsum: write error: " reason
Cannot write.
.PP
Ctrl-C ends it by the
.B SIGINT
signal (status 130 in a shell).
The
.B SIGPIPE
signal ends it (status 141 in a shell).
The
.B SIGXFSZ
signal ends it (status 153 in a shell).
.SH AUTHORS
"""

BENCH = """\
int main(void)
{
    printf("Enter the value for n: ");
    printf("\\nSum of the first n terms= %d", 3);
}
"""


class Fixture(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.program = self.write("altsum", STAND_IN)
        os.chmod(self.program, 0o755)

    def write(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def assertFailsSaying(self, problems, reason):
        self.assertTrue(problems, f"the check passed; it had to fail saying {reason!r}")
        self.assertTrue(any(reason in problem for problem in problems),
                        f"the check failed, but not saying {reason!r}: {problems}")


class Examples(Fixture):
    EXAMPLE = "Run it:\n\n    $ printf 5 | altsum; echo\n    Enter the value for n:\n    {}\n"

    def test_an_example_that_the_program_bears_out(self):
        document = self.write("right.md", self.EXAMPLE.format("Sum of the first n terms= 3"))
        self.assertEqual(document_checks.run_examples(self.program, [document]), (1, []))

    def test_an_example_with_another_result(self):
        document = self.write("wrong.md", self.EXAMPLE.format("Sum of the first n terms= 4"))
        checked, problems = document_checks.run_examples(self.program, [document])
        self.assertFailsSaying(problems, "expected:\nEnter the value for n:\n"
                               "Sum of the first n terms= 4\ngot:\nEnter the value for n:\n"
                               "Sum of the first n terms= 3\n")

    def test_documents_with_no_example(self):
        document = self.write("none.md", "No example here.\n")
        self.assertFailsSaying(document_checks.run_examples(self.program, [document])[1],
                               "no example to run in")

    def test_a_manual_pages_example_with_another_result(self):
        manual = self.write("altsum.1.in", ".EX\n$ printf \\(aq5\\en\\(aq | altsum | tail \\-c 1"
                            "\n4\n.EE\n")
        self.assertFailsSaying(document_checks.run_examples(self.program, [manual])[1],
                               "$ printf '5\\n' | altsum | tail -c 1\nexpected:\n4\ngot:\n3\n")


class Texts(Fixture):
    def texts(self, manual=MANUAL, bench=BENCH, readme=README_TEXTS):
        return document_checks.texts(self.program, self.write("altsum.1.in", manual),
                                     self.write("bench.c", bench),
                                     [self.write("README.md", readme)])

    def test_texts_that_agree_everywhere(self):
        self.assertEqual(self.texts(), [])

    def test_a_text_written_otherwise(self):
        head = "Sum\\ of\\ the\\ first\\ n\\ terms=\\ "
        # case: (what the case changes, where, what it becomes), and the reason
        cases = [
            (("value for n:", "README.md", "value of n:"),
             "README.md: its terminal example shows"),
            (("value for n: 5", "altsum.1.in", "count: 5"),
             "altsum.1.in: its terminal example shows"),
            (("    $ altsum", "README.md", "    $ other"),
             "README.md has no terminal example ($ altsum)"),
            (('"Enter\\ the\\ value', "altsum.1.in", '"Enter\\ a\\ value'),
             'does not quote "Enter the value for n: ", which the program writes'),
            ((head, "altsum.1.in", "Total\\ of\\ the\\ first\\ n\\ terms=\\ "),
             'does not quote "Sum of the first n terms= ", which the program writes'),
            (('printf("Enter', "bench.c", 'printf("Give'),
             'bench.c does not write the prompt "Enter the value for n: "'),
            (("Sum of", "bench.c", "Total of"),
             'bench.c does not write the result line "Sum of the first n terms= "'),
            (("status 130", "altsum.1.in", "status 2"),
             "does not say that the SIGINT signal ends the program, with status 130"),
            (("status 141", "altsum.1.in", "status 13"),
             "does not say that the SIGPIPE signal ends the program, with status 141"),
            (("status 153", "altsum.1.in", "status 25"),
             "does not say that the SIGXFSZ signal ends the program, with status 153"),
        ]
        for (text, where, instead), reason in cases:
            with self.subTest(changed=text, into=instead):
                files = {"altsum.1.in": MANUAL, "bench.c": BENCH, "README.md": README_TEXTS}
                self.assertIn(text, files[where])
                files[where] = files[where].replace(text, instead)
                self.assertFailsSaying(self.texts(files["altsum.1.in"], files["bench.c"],
                                                  files["README.md"]), reason)


class Diagnostics(Fixture):
    def diagnostics(self, manual=MANUAL):
        return document_checks.diagnostics(self.program, self.write("altsum.1.in", manual))

    def test_messages_that_the_manual_page_has(self):
        self.assertEqual(self.diagnostics(), [])

    def test_a_message_that_the_manual_page_lacks(self):
        cases = [
            (".B altsum: n is out of range (\\-2147483648 to 2147483647)\n",
             '"altsum: n is out of range (-2147483648 to 2147483647)", which the program '
             "writes given a number beyond the 32-bit range, is not in the DIAGNOSTICS"),
            ('.BI "altsum: read error: " reason\n',
             '"altsum: read error: Is a directory", which the program writes given a '
             "directory as its standard input, is not in the DIAGNOSTICS"),
            ('.BI "altsum: write error: " reason\n',
             '"altsum: write error: No space left on device", which the program writes'),
        ]
        for entry, reason in cases:
            with self.subTest(without=entry):
                self.assertIn(entry, MANUAL)
                self.assertFailsSaying(self.diagnostics(MANUAL.replace(entry, ".B other\n")),
                                       reason)

    def test_a_message_outside_the_entries(self):
        manual = MANUAL.replace(".TP\n.B altsum: expected", ".PP\n.B altsum: expected")
        self.assertFailsSaying(self.diagnostics(manual),
                               '"altsum: expected a whole number for n", which the program')

    def test_an_entry_that_wants_a_reason_where_the_program_gives_one(self):
        manual = MANUAL.replace('.BI "altsum: read error: " reason', ".B altsum: read error:")
        self.assertFailsSaying(self.diagnostics(manual), '"altsum: read error: Is a directory"')

    def test_a_program_that_writes_no_one_line_of_error_with_status_1(self):
        message = "altsum: expected a whole number for n"
        cases = [("silent", "exited 0 writing []"),
                 ("status_2", f"exited 2 writing ['{message}']"),
                 ("two_lines", f"exited 1 writing ['{message}', 'altsum: again']")]
        for answer, reason in cases:
            with self.subTest(answer), mock.patch.dict(os.environ, {"ON_EMPTY": answer}):
                self.assertFailsSaying(self.diagnostics(), f"given empty input, {reason}, not "
                                       "one line of error and status 1")


class News(Fixture):
    NOTES = "# Release notes\n\n## {} (2027-03-01)\n\n- A change.\n\n## 1.0 (2026-12-15)\n\n- The first.\n"

    def test_the_newest_entry_is_the_version(self):
        self.assertEqual(document_checks.news("1.1", self.write("NEWS.md", self.NOTES.format("1.1"))), [])

    def test_an_older_entry_is_not_enough(self):
        notes = self.write("NEWS.md", self.NOTES.format("1.1"))
        self.assertFailsSaying(document_checks.news("1.0", notes), "begins with the entry of 1.1, not of 1.0")
        # A version whose dot is not any character.
        self.assertFailsSaying(document_checks.news("1x1", notes), "not of 1x1")

    def test_notes_without_an_entry(self):
        notes = self.write("NEWS.md", "# Release notes\n\n1.1: a change.\n")
        self.assertFailsSaying(document_checks.news("1.1", notes), "has no release")


class Security(Fixture):
    MAINTAINER = "Some One <some.one@example.org>"

    def test_the_policy_with_the_address(self):
        for text in ("Write to some.one@example.org, privately.\n", "Write to <some.one@example.org>.\n",
                     "Write to\nsome.one@example.org.\n"):
            with self.subTest(text):
                policy = self.write("SECURITY.md", text)
                self.assertEqual(document_checks.security(self.MAINTAINER, policy), [])

    def test_the_policy_with_another_address(self):
        for text in ("Write to someone@example.org, privately.\n", "Write to <some.one@example.org.uk>.\n",
                     "Write to <xsome.one@example.org>.\n"):
            with self.subTest(text):
                policy = self.write("SECURITY.md", text)
                self.assertFailsSaying(document_checks.security(self.MAINTAINER, policy),
                                       "does not give the maintainer's address, some.one@example.org")

    def test_a_maintainer_without_an_address(self):
        policy = self.write("SECURITY.md", "Write to some.one@example.org.\n")
        self.assertFailsSaying(document_checks.security("Some One", policy), "has no address")


class ListedErrors(Fixture):
    """A README.txt's list of errors, each on a line of its own."""
    LISTED = ("    altsum: expected a whole number for n\n        no number\n"
              "    altsum: n is out of range (-2147483648 to 2147483647)\n        beyond 32 bits\n"
              "    altsum: read error: REASON\n    altsum: write error: REASON\n        Windows' text\n")

    def test_the_errors_listed(self):
        for case, listed, reason in (
                ("each, as the program writes it", self.LISTED, None),
                ("a range that is not the program's",
                 self.LISTED.replace("(-2147483648 to", "(-2147483647 to"),
                 'lists "altsum: n is out of range (-2147483647 to 2147483647)", which the program does not write'),
                ("one left out", self.LISTED.replace("    altsum: write error: REASON\n", ""),
                 '"altsum: write error: No space left on device", which the program writes given a full disk '
                 "as its standard output, is not among the errors"),
                ("a reason that the program does not give", self.LISTED.replace(
                    "altsum: expected a whole number for n\n", "altsum: expected a whole number for n: REASON\n"),
                 '"altsum: expected a whole number for n", which the program writes given empty input, is not '
                 "among")):
            with self.subTest(case):
                found = document_checks.listed_errors(self.program, self.write("README.txt.in", listed))
                if reason is None:
                    self.assertEqual(found, [])
                else:
                    self.assertFailsSaying(found, reason)


class Downloads(Fixture):
    COLUMNS = ["deb", "processor", "rpm"]
    # Two CPUs, the second without an RPM.
    TABLE = [{"deb": "amd64", "processor": "x86_64", "rpm": "x86_64"},
             {"deb": "arm64", "processor": "aarch64", "rpm": ""}]
    RIGHT = {"deb": "`amd64`, `arm64` (ARMv8)", "rpm": "`x86_64`",
             "processor": "`x86_64` and `aarch64` (`uname -m` says `arm64` on some)"}

    def readme(self, cells):
        return self.write("README.md", textwrap.dedent(f"""\
            | file | for |
            |---|---|
            | `altsum_<version>_<arch>.deb` | Debian, on the CPU that `dpkg --print-architecture` names: {cells["deb"]} |
            | `altsum-<version>-1.<arch>.rpm` | Fedora, on the CPU that `uname -m` names: {cells["rpm"]} |
            | `altsum-<version>-<cpu>-linux.tar.gz` | any Linux: `<cpu>` is what `uname -m` names, {cells["processor"]} |
            """))

    def setUp(self):
        super().setUp()
        self.reader = table_fixture.write_table(self.work, self.COLUMNS, self.TABLE)

    def test_a_readme_that_names_the_tables_cpus(self):
        self.assertEqual(document_checks.downloads(self.readme(self.RIGHT), self.reader), [])

    def test_a_readme_whose_cpus_are_not_the_tables(self):
        deb = "the row of altsum_<version>_<arch>.deb in"
        rpm = "the row of altsum-<version>-1.<arch>.rpm in"
        tarball = "the row of altsum-<version>-<cpu>-linux.tar.gz in"
        cases = [
            ("deb", "`amd64`, `arm64`, `sparc64`",
             f"{deb} {self.work}/README.md names amd64 arm64 sparc64 where the table of Linux "
             "CPUs' column deb has amd64 arm64"),
            ("deb", "`amd64`", "names amd64 where the table of Linux CPUs' column deb has "
             "amd64 arm64"),
            ("rpm", "`x86_64`, `aarch64`",
             f"{rpm} {self.work}/README.md names aarch64 x86_64 where the table of Linux "
             "CPUs' column rpm has x86_64"),
            ("processor", "`x86_64`",
             f"{tarball} {self.work}/README.md names x86_64 where the table of Linux CPUs' "
             "column processor has aarch64 x86_64"),
            ("processor", "`x86_64`, `aarch64`, `armv7l`",
             "names aarch64 armv7l x86_64 where the table of Linux CPUs' column processor"),
        ]
        for row, cell, reason in cases:
            with self.subTest(row=row, cell=cell):
                readme = self.readme(dict(self.RIGHT, **{row: cell}))
                self.assertFailsSaying(document_checks.downloads(readme, self.reader), reason)

    def test_a_readme_without_a_row(self):
        readme = self.readme(self.RIGHT)
        with open(readme, encoding="utf-8") as f:
            kept = [line for line in f if ".rpm`" not in line]
        self.assertFailsSaying(document_checks.downloads(self.write("README.md", "".join(kept)),
                                                         self.reader),
                               "has no row for altsum-<version>-1.<arch>.rpm")


if __name__ == "__main__":
    unittest.main()
