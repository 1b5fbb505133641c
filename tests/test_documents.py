# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""What the documents say the program writes, it writes; its texts are the
same wherever they are written; each of its error messages is in the manual
page; the README's downloads are for the CPUs of the table of Linux CPUs;
the version in project() has its entry at the top of the release notes;
and the security policy gives the maintainer's address (document_checks.py
says how each is checked).

The build names the program (ALTSUM_PROGRAM, a Windows .exe for the
examples that Wine runs), the version (ALTSUM_VERSION) and the maintainer
(ALTSUM_MAINTAINER)."""
import os
import unittest

import document_checks

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def source(path):
    return os.path.join(SOURCE, path)


def from_the_build(variable):
    value = os.environ.get(variable)
    if not value:
        raise AssertionError(f"{variable} is not set: the build sets it for these tests")
    return value


class DocumentTest(unittest.TestCase):
    def assertNoProblems(self, problems):
        self.assertFalse(problems, "\n" + "\n".join(problems))


class Examples(DocumentTest):
    def test_the_documents_examples_write_what_they_show(self):
        checked, problems = document_checks.run_examples(
            from_the_build("ALTSUM_PROGRAM"),
            [source("README.md"), source("HACKING.md"), source("doc/altsum.1.in")])
        self.assertNoProblems(problems)
        self.assertGreater(checked, 0)


class Texts(DocumentTest):
    def test_the_programs_texts_are_the_same_everywhere(self):
        self.assertNoProblems(document_checks.texts(
            from_the_build("ALTSUM_PROGRAM"), source("doc/altsum.1.in"),
            source("bench/scalar_altsum.c"), [source("README.md")]))


class Diagnostics(DocumentTest):
    def test_each_error_message_is_in_the_manual_page(self):
        self.assertNoProblems(document_checks.diagnostics(
            from_the_build("ALTSUM_PROGRAM"), source("doc/altsum.1.in")))


class WindowsReadme(DocumentTest):
    def test_the_windows_readme_lists_the_programs_errors(self):
        self.assertNoProblems(document_checks.listed_errors(
            from_the_build("ALTSUM_PROGRAM"), source("packaging/windows/README.txt.in")))


class Downloads(DocumentTest):
    def test_the_readme_names_the_tables_cpus(self):
        self.assertNoProblems(document_checks.downloads(source("README.md")))


class News(DocumentTest):
    def test_the_release_notes_begin_with_the_version(self):
        self.assertNoProblems(document_checks.news(from_the_build("ALTSUM_VERSION"), source("NEWS.md")))


class Security(DocumentTest):
    def test_the_policy_gives_the_maintainers_address(self):
        self.assertNoProblems(document_checks.security(from_the_build("ALTSUM_MAINTAINER"),
                                                       source("SECURITY.md")))


if __name__ == "__main__":
    unittest.main()
