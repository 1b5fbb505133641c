# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards the packaging check's check of a bill of materials
(tests/bom_check.py): it passes the bill that the notice step writes of a
small link, once the bill names its download, and fails each way that a
bill can be wrong, saying why: against CycloneDX's schema, the notice, the
fields that a bill must hold, the link map, dpkg's and apt's records of
each part, the program, the commit's time and the release's SHA256SUMS."""
import hashlib
import json
import os
import subprocess
import sys

from checks.fixtures import NOTICE_PY, PYTHON, TESTS, Fixtures, owned, write_map

import bom_check
import notice


class BillOfALink(Fixtures):
    """The bill of the fixture link that takes crti.o, libgcc.a(cpuinfo.o)
    and libc.so.6, with /bin/true for the program (it needs libc.so.6
    alone), describing a small download beside it."""
    MODULES = (*Fixtures.MODULES, "jsonschema")

    def setUp(self):
        super().setUp()
        self.linked_map("linked")
        self.notice("linked", "text")
        with open(os.path.join(self.work, "linked.cdx.json"), encoding="utf-8") as file:
            self.draft = json.load(file)
        self.download = os.path.join(self.work, "altsum-1.0-fixture.tar.gz")
        with open(self.download, "wb") as file:
            file.write(b"the download's bytes")
        self.source = os.path.join(self.work, "altsum-1.0.tar.gz")
        with open(self.source, "wb") as file:
            file.write(b"the source archive's bytes")
        self.sums = os.path.join(self.work, "SHA256SUMS")
        with open(self.sums, "w", encoding="utf-8") as file:
            subprocess.run(["sha256sum", "--", os.path.basename(self.download), os.path.basename(self.source)],
                           cwd=self.work, check=True, stdout=file)

    def bill(self, edit=None, after=None):
        """The bill that the notice step makes of the draft, edited by EDIT
        (the draft) or AFTER (the bill itself, numbered again unless AFTER
        sets the number); its path."""
        draft = json.loads(json.dumps(self.draft))
        if edit:
            edit(draft)
        draft_path = os.path.join(self.work, "draft.cdx.json")
        with open(draft_path, "w", encoding="utf-8") as file:
            json.dump(draft, file)
        bill = self.download + ".cdx.json"
        done = subprocess.run([PYTHON, NOTICE_PY, "download", draft_path, self.download, bill, self.source],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        if after:
            with open(bill, encoding="utf-8") as file:
                bom = json.load(file)
            number = bom["serialNumber"]
            after(bom)
            if bom["serialNumber"] == number:
                bom["serialNumber"] = notice.serial_number(bom)
            with open(bill, "w", encoding="utf-8") as file:
                json.dump(bom, file)
        return bill

    def bill_of_download(self):
        with open(self.bill(), encoding="utf-8") as file:
            return json.load(file)

    def problems(self, bill, **sources):
        given = dict(link_map=os.path.join(self.work, "linked.map"), program="/bin/true",
                     sums=self.sums, time="1700000000")
        given.update(sources)
        return bom_check.problems(bill, os.path.join(self.work, "linked", "NOTICE"), **given)

    def test_the_bill_passes(self):
        self.assertEqual(self.problems(self.bill()), [])

    def test_each_fault_fails_with_its_reason(self):
        def part(n):
            return lambda bom: bom["components"][n]

        def setter(where, key, value):
            return lambda bom: where(bom).__setitem__(key, value)

        def dropper(where, key):
            return lambda bom: where(bom).pop(key)

        def metadata(bom):
            return bom["metadata"]

        def altsum(bom):
            return bom["metadata"]["component"]

        def program(bom):
            return bom["metadata"]["component"]["components"][0]

        def download(bom):
            return bom_check.described_download(bom)

        def source(bom):
            return bom_check.source_archive(bom)

        def without_source(bom):
            references = bom["metadata"]["component"]["externalReferences"]
            references.remove(source(bom))

        def crti(bom):
            return bom["components"][0]["components"][0]

        def without(where, name):
            return lambda bom: where(bom).__setitem__(
                "properties", [p for p in where(bom)["properties"] if p["name"] != name])

        def twice(where, name):
            return lambda bom: where(bom)["properties"].append(
                next(p for p in where(bom)["properties"] if p["name"] == name))

        def bill(bom):
            return bom

        libgcc = part(2)
        libgcc_purl = self.draft["components"][2]["purl"]
        installed = libgcc_purl.split("@")[1].split("?")[0]
        other = libgcc_purl.replace(f"@{installed}?", "@0.0-0?")
        for name, edit, after, reason in (
                ("a licence that SPDX lacks",
                 setter(part(0), "licenses", [{"license": {"id": "LGPL-2.1-or-later-ish"}}]), None,
                 "components/0/licenses: "),
                ("a version that is a number", setter(part(0), "version", 2), None,
                 "components/0/version: 2 is not of type 'string'"),
                ("another version than the notice's and its package's", setter(libgcc, "version", "0.1"),
                 None, ("'libgcc 0.1'], the notice ",
                        "it gives the version 0.1, which is none of its sources' (gcc-12 ")),
                ("another member in place of the one the link took",
                 setter(libgcc, "evidence", {"occurrences": [{"location": "libgcc.a(other.o)"}]}), None,
                 "the link took ['libgcc.a(cpuinfo.o)'] that it does not name, and it names "
                 "['libgcc.a(other.o)'] that the link did not take"),
                ("a member beyond those the link took",
                 setter(libgcc, "evidence", {"occurrences": [{"location": "libgcc.a(cpuinfo.o)"},
                                                             {"location": "libgcc.a(other.o)"}]}), None,
                 "the link took [] that it does not name, and it names ['libgcc.a(other.o)'] that the link "
                 "did not take"),
                ("a purl at another version than the installed package's", setter(libgcc, "purl", other),
                 None, f"{other}: this machine has libgcc-12-dev:{self.arch} {installed}"),
                ("no timestamp", dropper(metadata, "timestamp"), None, "it has no metadata.timestamp"),
                ("another time than the commit's", setter(metadata, "timestamp", "2023-11-14T22:13:21Z"), None,
                 "its timestamp is 2023-11-14T22:13:21Z, not the commit's 2023-11-14T22:13:20Z"),
                ("no authors", dropper(metadata, "authors"), None, "it has no metadata.authors"),
                ("no tools", dropper(metadata, "tools"), None, "it has no metadata.tools"),
                ("no supplier of altsum", dropper(altsum, "supplier"), None, "it names no supplier of altsum"),
                ("no supplier of a part", dropper(libgcc, "supplier"), None, "it names no supplier of libgcc"),
                ("another supplier of a part",
                 setter(libgcc, "supplier", {"name": "Debian", "contact": [{"name": "Someone"}]}), None,
                 "its maintainer is Debian GCC Maintainers <debian-gcc@lists.debian.org>"),
                ("no purl of altsum", dropper(altsum, "purl"), None, "altsum's purl None does not name altsum@1.0"),
                ("altsum's purl at another version", setter(altsum, "purl", "pkg:generic/altsum@0.9"), None,
                 "altsum's purl 'pkg:generic/altsum@0.9' does not name altsum@1.0"),
                ("no hash of the program", dropper(program, "hashes"), None, "it gives no SHA-512 of the program"),
                ("another program's hash", setter(program, "hashes", [{"alg": "SHA-512", "content": "0" * 128}]),
                 None, f"it gives altsum the SHA-512 {'0' * 128}, but /bin/true has"),
                ("no creator of the bill", dropper(metadata, "manufacturer"), None,
                 "it names no creator of the bill with an email address or a URL (metadata.manufacturer)"),
                ("a part's creator without an address", setter(libgcc, "manufacturer", {"name": "GCC"}), None,
                 ("components/2 (libgcc) names no creator with an email address or a URL",
                  "it gives the creator's address [], which /usr/share/doc/")),
                ("a part's creator at an address that its copyright file does not give",
                 setter(libgcc, "manufacturer", {"name": "GCC", "url": ["https://gcc.example.org/"]}), None,
                 "it gives the creator's address ['https://gcc.example.org/'], which /usr/share/doc/"),
                ("no bsi:component:executable", without(libgcc, "bsi:component:executable"), None,
                 "components/2 (libgcc) has 0 bsi:component:executable, not one"),
                ("two bsi:component:executable", twice(libgcc, "bsi:component:executable"), None,
                 "components/2 (libgcc) has 2 bsi:component:executable, not one"),
                ("the download without bsi:component:archive", None, without(altsum, "bsi:component:archive"),
                 "metadata/component (altsum) has 0 bsi:component:archive, not one"),
                ("a file that is not the archive that it says it is",
                 setter(crti, "properties", [{"name": "bsi:component:executable", "value": "executable"},
                                                 {"name": "bsi:component:archive", "value": "archive"},
                                                 {"name": "bsi:component:structured", "value": "structured"}]),
                 None, "it says that crti.o is ['archive'], not 'no archive'"),
                ("no compositions", dropper(bill, "compositions"), None,
                 "no composition states the dependencies of altsum, "),
                ("no licence as concluded", setter(libgcc, "licenses", [{"expression": "GPL-3.0-or-later"}]), None,
                 "it gives no licence of libgcc as concluded"),
                ("a SHA-512 that is not the download's", None,
                 setter(download, "hashes", [download(self.bill_of_download())["hashes"][0],
                                             {"alg": "SHA-512", "content": "0" * 128}]),
                 f"it gives altsum-1.0-fixture.tar.gz the SHA-512 {'0' * 128}, but "),
                ("a file's SHA-512 that is not the file's",
                 lambda bom: crti(bom)["externalReferences"][0].__setitem__(
                     "hashes", [{"alg": "SHA-512", "content": "0" * 128}]), None,
                 f"the SHA-512 {'0' * 128}, the file has "),
                ("a statement that the code of a fault is absent, whose code the link took",
                 setter(bill, "vulnerabilities", [{
                     "id": "CVE-0000-0001", "analysis": {"state": "not_affected", "justification": "code_not_present"},
                     "affects": [{"ref": self.draft["components"][2]["bom-ref"]}],
                     "properties": [{"name": "altsum:absent-input", "value": "*/libgcc.a(cpuinfo.o)"}]}]), None,
                 "it says that the program is not affected by CVE-0000-0001, whose code is not in it, but the "
                 "link took "),
                ("no hash of a part", dropper(libgcc, "hashes"), None, "it gives no SHA-256 of libgcc"),
                ("another hash of a part", setter(libgcc, "hashes", [{"alg": "SHA-256", "content": "0" * 64}]),
                 None, f"it gives the SHA-256 {'0' * 64}, Debian's archive "),
                ("no download", None, lambda bom: bom["metadata"]["component"]["externalReferences"].remove(
                    download(bom)), "it names no download that it describes, with its SHA-256 and SHA-512"),
                ("no source archive", None, without_source,
                 "it names no source archive of altsum (source-distribution), with its SHA-256 and SHA-512"),
                ("a source archive without its SHA-512", None,
                 lambda bom: source(bom).__setitem__("hashes", source(bom)["hashes"][:1]),
                 "it names no source archive of altsum (source-distribution), with its SHA-256 and SHA-512"),
                ("the download named as its own source archive", None,
                 setter(source, "url", "altsum-1.0-fixture.tar.gz"),
                 "it names the source archive altsum-1.0-fixture.tar.gz, which is not another file that "
                 "SHA256SUMS lists"),
                ("a source archive's SHA-512 that is not the file's", None,
                 setter(source, "hashes", [{"alg": "SHA-256", "content": hashlib.sha256(
                     b"the source archive's bytes").hexdigest()}, {"alg": "SHA-512", "content": "0" * 128}]),
                 f"it gives the source archive altsum-1.0.tar.gz the SHA-512 {'0' * 128}, but "),
                ("a source archive's SHA-256 that is not SHA256SUMS'", None,
                 lambda bom: source(bom)["hashes"][0].__setitem__("content", "0" * 64),
                 f"it gives the source archive altsum-1.0.tar.gz the SHA-256 {'0' * 64}, SHA256SUMS "),

                ("a serial number that its content does not give", None,
                 setter(lambda bom: bom, "serialNumber", "urn:uuid:00000000-0000-5000-8000-000000000000"),
                 "its serialNumber is urn:uuid:00000000-0000-5000-8000-000000000000, not urn:uuid:")):
            with self.subTest(name):
                found = self.problems(self.bill(edit, after))
                reasons = reason if isinstance(reason, tuple) else (reason,)
                self.assertEqual(len(found), len(reasons), found)
                for expected, problem in zip(reasons, found):
                    self.assertIn(expected, problem)

    def test_a_parts_creator_is_the_one_that_its_copyright_file_names(self):
        """MinGW-w64's copyright file, in Debian's machine-readable format,
        names who made it (Upstream-Name), beside the package's maintainer."""
        package = "mingw-w64-x86-64-dev"
        owned(self, package, "crt2.o")
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                                 text=True, check=True).stdout
        purl = f"pkg:deb/debian/{package}@{version}?arch=all"
        maintainer = bom_check.contact_of(bom_check.installed(purl)[1]["Maintainer"])["name"]
        for creator, expected in (("mingw-w64", []), (maintainer, [
                f"of {purl}, it names the creator {maintainer!r}, /usr/share/doc/{package}/copyright "
                "'mingw-w64'"])):
            with self.subTest(creator):
                part = {"name": "MinGW-w64 start-up code", "purl": purl, "version": version,
                        "manufacturer": {"name": creator}}
                self.assertEqual([p for p in bom_check.part_problems(part) if "names the creator" in p], expected)

    def test_a_library_of_the_system_that_the_program_imports(self):
        with open(self.bill(), encoding="utf-8") as file:
            bom = json.load(file)
        link_map = os.path.join(self.work, "linked.map")
        for location, reason in (("libc.so.6", None),
                                 ("KERNEL32.dll", "it names KERNEL32.dll, which /bin/true does not import")):
            with self.subTest(location):
                bom["components"].append({
                    "type": "library", "bom-ref": location, "name": location,
                    "supplier": {"name": "Microsoft Corporation"},
                    "description": "loaded where the program runs: no part of this download",
                    "evidence": {"occurrences": [{"location": location}]}})
                found = [p for p in bom_check.link_problems(bom, link_map, "/bin/true", None) if location in p]
                self.assertEqual(found, [reason] if reason else [])
                bom["components"].pop()
        glibc = next(c for c in bom["components"] if c["name"] == "GNU C Library")
        bom["components"].remove(glibc)
        self.assertIn("it does not name libc.so.6, which /bin/true imports",
                      bom_check.link_problems(bom, link_map, "/bin/true", None))

    def test_the_described_download_against_SHA256SUMS(self):
        name = os.path.basename(self.download)
        for case, sums, reason in (
                ("another hash", f"{'0' * 64}  {name}\n", f"SHA256SUMS {'0' * 64}"),
                ("not listed", f"{'0' * 64}  other.tar.gz\n", f"SHA256SUMS does not list {name}")):
            with self.subTest(case):
                with open(self.sums, "w", encoding="utf-8") as file:
                    file.write(sums)
                found = bom_check.sums_problems(json.load(open(self.bill(), encoding="utf-8")), self.bill(),
                                                self.sums)
                self.assertEqual(len(found), 1, found)
                self.assertIn(reason, found[0])

    def test_a_bill_named_for_another_download(self):
        bill = self.bill()
        elsewhere = os.path.join(self.work, "altsum-1.0-other.tar.gz.cdx.json")
        os.rename(bill, elsewhere)
        found = self.problems(elsewhere, link_map=None)
        self.assertEqual(found, ["it describes altsum-1.0-fixture.tar.gz, not the download whose bill it is "
                                 "by its name"])

    def test_command_line(self):
        bill = self.bill()
        notice = os.path.join(self.work, "linked", "NOTICE")
        command = [sys.executable, os.path.join(TESTS, "bom_check.py"), bill, notice,
                   "--map", os.path.join(self.work, "linked.map"), "--program", "/bin/true",
                   "--sums", self.sums, "--time", "1700000000"]
        done = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        done = subprocess.run(command[:-1] + ["1700000001"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, f"bom-check: {bill}: its timestamp is 2023-11-14T22:13:20Z, not the "
                         "commit's 2023-11-14T22:13:21Z\n")


class BillOfACrossLink(Fixtures):
    """A cross toolchain's parts: their packages have versions of their own
    (12.2.0-14cross1), their parts the versions of the sources in their
    Built-Using (gcc-12 12.2.0-14); the bill says which is which."""
    MODULES = BillOfALink.MODULES

    def test_versions_of_a_cross_toolchains_parts(self):
        from debian.deb822 import PkgRelation
        libgcc = owned(self, "libgcc-12-dev-armhf-cross", "libgcc.a")
        start_up = owned(self, "libc6-dev-armhf-cross", "crti.o")
        built_using = subprocess.run(["dpkg-query", "-W", "-f=${Built-Using}", "libgcc-12-dev-armhf-cross"],
                                     capture_output=True, text=True, check=True).stdout
        gcc = next(used["version"][1] for alternatives in PkgRelation.parse_relations(built_using)
                   for used in alternatives if used["name"] == "gcc-12")
        write_map(os.path.join(self.work, "cross.map"), self.build, [f"{libgcc}(_udivsi3.o)"], (),
                  [start_up, libgcc])
        self.notice("cross", "text")
        text = self.read("cross", "NOTICE")
        self.assertIn(f"\nlibgcc {gcc}\n", text)
        self.assertIn("\nGNU C Library start-up files ", text)
        self.assertRegex(text, r"GNU C Library start-up files .*\n.*\n.*\n  linked:   crti\.o\n")
        with open(os.path.join(self.work, "cross.cdx.json"), encoding="utf-8") as file:
            bom = json.load(file)
        part = next(c for c in bom["components"] if c["name"] == "libgcc")
        package = part["purl"].split("/")[-1].split("@")[0]
        self.assertEqual(part["version"], gcc)
        properties = {p["name"]: p["value"] for p in part["properties"]}
        self.assertEqual(properties["altsum:source-version"], f"gcc-12 {gcc}")
        path = os.path.join(self.work, "cross-edited.cdx.json")
        # The program of a static link, which imports nothing.
        static = os.path.join(self.work, "static")
        with open(static, "wb") as file:
            file.write(b"a static program's stand-in")
        for name, value, reason in (
                ("altsum:source-version", "gcc-12 0", f"its altsum:source-version is 'gcc-12 0', not 'gcc-12 {gcc}'"),
                ("altsum:package-version", f"{package} 0",
                 f"its altsum:package-version is '{package} 0', not '{package} ")):
            with self.subTest(name):
                edited = json.loads(json.dumps(bom))
                edited_part = next(c for c in edited["components"] if c["name"] == "libgcc")
                edited_part["properties"] = [p if p["name"] != name else {"name": name, "value": value}
                                             for p in edited_part["properties"]]
                with open(path, "w", encoding="utf-8") as file:
                    json.dump(edited, file)
                found = bom_check.link_problems(edited, os.path.join(self.work, "cross.map"), static, None)
                self.assertEqual(len(found), 1, found)
                self.assertIn(reason, found[0])
