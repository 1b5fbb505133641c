# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards the check of a release's provenance (tests/provenance_check.py):
it passes a statement of the shape that packaging/provenance.py writes,
whose subjects are its SHA256SUMS, and fails each way that one can be
wrong, saying why."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from checks.fixtures import TESTS

import provenance_check

ARCHIVE_SUM = "a" * 64
DEB_SUM = "b" * 64
COMMIT = "c" * 40
LIBGCC = "pkg:deb/debian/libgcc-12-dev@12.2.0-14?arch=amd64"


def statement():
    return {
        "_type": "https://in-toto.io/Statement/v1",
        "subject": [{"name": "altsum-1.0.tar.gz", "digest": {"sha256": ARCHIVE_SUM}},
                    {"name": "altsum_1.0_amd64.deb", "digest": {"sha256": DEB_SUM}}],
        "predicateType": "https://slsa.dev/provenance/v1",
        "predicate": {
            "buildDefinition": {
                "buildType": "urn:altsum:build-type:release:v1",
                "externalParameters": {"command": "bash packaging/release.sh",
                                       "source": {"commit": COMMIT, "archive": "altsum-1.0.tar.gz",
                                                  "sha256": ARCHIVE_SUM}},
                "resolvedDependencies": [
                    {"name": "altsum-1.0.tar.gz", "digest": {"sha256": ARCHIVE_SUM}},
                    {"name": "commit", "digest": {"gitCommit": COMMIT}},
                    {"uri": "pkg:deb/debian/cmake@3.25.1-1?arch=amd64", "name": "cmake:amd64",
                     "digest": {"sha256": "d" * 64}, "annotations": {"version": "3.25.1-1"}},
                    {"uri": LIBGCC, "name": "libgcc-12-dev:amd64", "digest": {"sha256": "e" * 64},
                     "annotations": {"version": "12.2.0-14"}}],
            },
            "runDetails": {"builder": {"id": "urn:altsum:builder:packaging/release.sh"},
                           "metadata": {"startedOn": "2023-11-14T22:13:20Z", "finishedOn": "2023-11-14T22:13:20Z"}},
        },
    }


class ProvenanceCheck(unittest.TestCase):
    """A statement of the release of SHA256SUMS, checked as it is and with
    each fault put in."""

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix="altsum-provenance-")
        self.addCleanup(work.cleanup)
        self.sums = os.path.join(work.name, "SHA256SUMS")
        with open(self.sums, "w", encoding="utf-8") as file:
            file.write(f"{ARCHIVE_SUM}  altsum-1.0.tar.gz\n{DEB_SUM}  altsum_1.0_amd64.deb\n")
        self.path = os.path.join(work.name, "altsum-1.0.intoto.jsonl")
        # The .deb's bill, which names libgcc among its parts.
        with open(os.path.join(work.name, "altsum_1.0_amd64.deb.cdx.json"), "w", encoding="utf-8") as file:
            json.dump({"components": [{"name": "libgcc", "purl": LIBGCC},
                                      {"name": "libc.so.6", "description": "loaded where the program runs"}]}, file)

    def problems(self, edit=None, text=None):
        found = statement()
        if edit:
            edit(found)
        with open(self.path, "w", encoding="utf-8") as file:
            file.write(text if text is not None else json.dumps(found) + "\n")
        return provenance_check.problems(self.path, self.sums, "1700000000")

    def test_the_statement_passes(self):
        self.assertEqual(self.problems(), [])

    def test_each_fault_fails_with_its_reason(self):
        def definition(s):
            return s["predicate"]["buildDefinition"]
        for name, edit, reason in (
                ("another _type", lambda s: s.__setitem__("_type", "https://in-toto.io/Statement/v0.1"),
                 "its _type is 'https://in-toto.io/Statement/v0.1'"),
                ("no predicateType", lambda s: s.pop("predicateType"), "the statement has no predicateType"),
                ("a field that the Statement does not define", lambda s: s.__setitem__("signature", ""),
                 "the statement has signature, which statement does not define"),
                ("a subject less than SHA256SUMS lists", lambda s: s["subject"].pop(),
                 "it lacks [('altsum_1.0_amd64.deb', "),
                ("a subject beyond SHA256SUMS", lambda s: s["subject"].append(
                    {"name": "stray", "digest": {"sha256": "e" * 64}}), "and has [('stray', "),
                ("a subject at another SHA-256", lambda s: s["subject"][1]["digest"].__setitem__("sha256", "f" * 64),
                 "it lacks [('altsum_1.0_amd64.deb', 'bbbb"),
                ("a subject without a digest", lambda s: s["subject"][1].pop("digest"),
                 "subject 1, a subject, has no digest"),
                ("no buildType", lambda s: definition(s).pop("buildType"), "buildDefinition has no buildType"),
                ("a buildType that is no URI", lambda s: definition(s).__setitem__("buildType", "release"),
                 "its buildType 'release' is no URI"),
                ("a resolved dependency without uri or digest",
                 lambda s: definition(s)["resolvedDependencies"].append({"name": "cmake"}),
                 "resolvedDependencies 4 has none of uri, digest and content"),
                ("a resolved dependency's SHA-256 of another length (an MD5)",
                 lambda s: definition(s)["resolvedDependencies"][2]["digest"].__setitem__("sha256", "d" * 32),
                 "resolvedDependencies 2's sha256 is 32 digits long, not 64"),
                ("a part of a download that it does not name", lambda s: definition(s)["resolvedDependencies"].pop(),
                 f"its resolved dependencies do not name {LIBGCC}, a part of altsum_1.0_amd64.deb by its bill"),
                ("a part of a download at another version", lambda s: definition(s)["resolvedDependencies"][-1]
                 .__setitem__("uri", LIBGCC.replace("-14?", "-14+deb12u1?")),
                 f"its resolved dependencies do not name {LIBGCC}, a part"),
                ("no builder", lambda s: s["predicate"]["runDetails"].pop("builder"), "runDetails has no builder"),
                ("another source archive", lambda s: definition(s)["externalParameters"]["source"].__setitem__(
                    "sha256", "0" * 64), "is not the source archive that"),
                ("another time than the commit's", lambda s: s["predicate"]["runDetails"]["metadata"].__setitem__(
                    "finishedOn", "2023-11-14T22:13:21Z"), "not the commit's 2023-11-14T22:13:20Z")):
            with self.subTest(name):
                found = self.problems(edit)
                self.assertEqual(len(found), 1, found)
                self.assertIn(reason, found[0])

    def test_command_line(self):
        self.problems()
        command = [sys.executable, os.path.join(TESTS, "provenance_check.py"), self.path, self.sums, "--time"]
        done = subprocess.run(command + ["1700000000"], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        done = subprocess.run(command + ["1700000001"], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr),
                         (1, f"provenance-check: {self.path}: its times are ['2023-11-14T22:13:20Z', "
                             "'2023-11-14T22:13:20Z'], not the commit's 2023-11-14T22:13:21Z\n"))

    def test_more_than_one_line(self):
        self.assertEqual(self.problems(text=json.dumps(statement()) + "\n{}\n"),
                         [f"{self.path} holds 2 lines, not one statement"])


if __name__ == "__main__":
    unittest.main()
