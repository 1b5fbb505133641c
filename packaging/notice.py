#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Writes what a download must carry about the code linked into its program,
and its bill of materials, from the link map of the very program that ships.

    notice.py FORMAT MAP BUILD_DIR PROGRAM VERSION OUT_DIR [BOM...]
              --built BUILT --time EPOCH --supplier NAME --author CONTACT
              [--source NAME=DIR... --target TRIPLE]
    notice.py download BOM DOWNLOAD OUT [SOURCE_ARCHIVE]

FORMAT   text, for OUT_DIR/NOTICE; windows, for OUT_DIR/NOTICE.txt, the same
         text with Windows' line ends, beside LICENSE.txt; or debian, for
         OUT_DIR/copyright, a .deb's copyright file in Debian's
         machine-readable format
MAP      the link map of the program (ld -Map); the inputs under BUILD_DIR,
         or named relative to it, are altsum's own
PROGRAM  the program's path in the download, as the notice names it
BOM      each bill of materials to write, in CycloneDX 1.6's JSON: one for
         each download that holds the program. It describes the program
         (BUILT, the file that the download holds) and its parts; the
         download itself is made from the notice, so it comes after: the
         second form, run once the download is made, writes OUT, the bill
         that names the download with its SHA-256 and SHA-512 (and the
         release's SOURCE_ARCHIVE, where it is given), with BSI's
         properties of the download, and only then the serial number, a
         UUID derived from all the rest
EPOCH    the commit's time (SOURCE_DATE_EPOCH), the bill's timestamp
NAME     altsum's supplier and creator; CONTACT "NAME <ADDRESS>", the bill's
         author, the creator's contact
DIR      Debian's source of the component NAME (musl, glibc), for the terms
         of each of its members (components.py's member_sources) or its
         start-up files (SourceExceptions); TRIPLE the target's

Also writes OUT_DIR/licence, the program's licences as one SPDX expression
(the RPM's License). Each input of the link from outside the build must be
claimed by a component of packaging/components.py, which says what its terms
ask; the notice opens with what a copy must carry, then names each
component with its version, its licence and what the link took from it,
then carries the texts that their terms ask for. The versions and each
part's maintainer come from dpkg, each package's SHA-256 from apt's record
of Debian's archive, the texts from each component's own copyright file or
its source files, each part's creator from its copyright file. A Windows
program's imports (objdump) are parts too, loaded where it runs. The bill
gives each part and each file of it that the link read BSI's properties,
each file's SHA-512, the dependencies that the map shows, stated complete,
and, for each known fault of a part whose code the link did not take, that
the program is not affected; a link that takes that code stops.
"""
import argparse
import dataclasses
import datetime
import fnmatch
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import textwrap
import uuid
from dataclasses import dataclass

from components import (COMPONENTS, SYSTEM_LIBRARIES, Component, ExceptionOnly, FileParagraph, PublicDomain,
                        SourceExceptions, SourceNotice)

# python3-debian's readers of Debian's records and copyright files
# (debian.deb822, debian.copyright) are imported by the functions that read
# them: a download's bill (notice.py download), made once for each download,
# needs nothing but Python itself.

HERE = os.path.dirname(os.path.abspath(__file__))
ALTSUM_LICENCE = os.path.join(HERE, "..", "LICENSES", "MIT.txt")


class Failure(Exception):
    pass


# The namespace of the bills' serial numbers, which are UUIDs of version 5
# (RFC 9562): the same content, the same number.
BILL_NAMESPACE = uuid.uuid5(uuid.NAMESPACE_URL, "urn:altsum:bill-of-materials")


def serial_number(bom):
    """The bill's serial number: derived from all of it but the number, in
    JSON with its keys sorted and no blanks."""
    content = {key: value for key, value in bom.items() if key != "serialNumber"}
    canonical = json.dumps(content, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return f"urn:uuid:{uuid.uuid5(BILL_NAMESPACE, canonical)}"


def sha(algorithm, path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, algorithm).hexdigest()


def contact(maintainer):
    """A Maintainer field ("NAME <ADDRESS>") as CycloneDX's contact."""
    found = re.fullmatch(r"\s*(.*?)\s*<([^>]+)>\s*", maintainer)
    if not found:
        raise Failure(f"no name and address in the maintainer {maintainer!r}")
    return {"name": found.group(1), "email": found.group(2)}


@dataclass(frozen=True)
class Input:
    """One input of the link: an object file, an archive's member, or a
    shared library that the program loads where it runs."""
    kind: str    # object, member or shared
    path: str
    member: str = ""

    def name(self):
        base = os.path.basename(self.path)
        return f"{base}({self.member})" if self.member else base


@dataclass(frozen=True)
class Origin:
    """Where an input came from: a Debian package, or Debian's source built
    here (package is then empty)."""
    package: str
    architecture: str
    version: str
    source: str
    source_version: str
    built_using: str
    copyright: str
    maintainer: str = ""
    sha256: str = ""       # the package's, or for a source, its .dsc's
    system: str = ""       # the system whose part it is, where no Debian package holds it

    def purl(self):
        if self.system:
            return ""
        if not self.package:
            return f"pkg:deb/debian/{self.source}@{self.source_version}?arch=source"
        return f"pkg:deb/debian/{self.package}@{self.version}?arch={self.architecture}"

    def source_purl(self):
        return f"pkg:deb/debian/{self.source}@{self.source_version}?arch=source"

    def describe(self):
        if self.system:
            return f"a part of {self.system}, where the program runs"
        if not self.package:
            return f"Debian's source of {self.source} {self.source_version}, built by altsum's build"
        return f"Debian's {self.package}:{self.architecture} {self.version}"


@dataclass(frozen=True)
class Linked:
    """A component as the link took it: the version of the source that it
    was built from, where it came from, and the inputs it gave."""
    component: object
    version: str
    origin: Origin
    inputs: tuple

    source_tree: str = ""  # Debian's source of it, where member_sources ask
    terms: str = ""        # its licence, where its source files give it
    sources_read: tuple = ()  # (path, copyright lines, exception) of each

    def heading(self):
        return f"{self.component.name} {self.version}".strip()

    def licence(self):
        return self.terms or self.component.licence

    def in_program(self):
        return any(i.kind != "shared" for i in self.inputs)


def link_inputs(map_path):
    """The inputs that the link map lists: each archive member that the
    link took, each object file it loaded, and each shared library that
    --as-needed kept."""
    members, objects, shared, needed = [], [], [], set()
    section = None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Archive member included to satisfy reference by file"):
                section = "members"
            elif line.startswith("As-needed library included to satisfy reference by file"):
                section = "shared"
            elif line.startswith("LOAD "):
                path = line[len("LOAD "):]
                # "LOAD dll stuff" is no file; an archive counts by its members.
                if " " in path or path.endswith(".a"):
                    continue
                if ".so" in os.path.basename(path):
                    shared.append(path)
                else:
                    objects.append(Input("object", path))
            elif line[:1].isupper():
                section = None
            elif section == "members" and line[:1] not in ("", " ", "\t") and "(" in line:
                path, member = line.split(" ")[0].rstrip(")").split("(", 1)
                members.append(Input("member", path, member))
            elif section == "shared" and line[:1] not in ("", " ", "\t"):
                needed.add(line.split()[0])
    kept = [Input("shared", p) for p in shared if os.path.basename(p) in needed]
    return sorted(set(members + objects + kept), key=lambda i: (i.path, i.member))


def member_referrers(map_path):
    """For each archive member that the link took, as ARCHIVE(MEMBER), the
    input whose reference the map says it was taken for."""
    referrers, member, section = {}, None, False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Archive member included to satisfy reference by file"):
                section = True
            elif section and line[:1].isupper():
                break
            elif section and line[:1] not in ("", " ", "\t") and "(" in line:
                member, _, rest = line.partition(" ")
                if rest.strip():
                    referrers[member] = rest.split()[0]
                    member = None
            elif section and member and line.strip():
                referrers[member] = line.split()[0]
                member = None
    return referrers


def imported_libraries(program):
    """The libraries that a Windows program's import table names, as
    objdump reads it; none for any other program."""
    with open(program, "rb") as file:
        if file.read(2) != b"MZ":
            return []
    return re.findall(r"^\s*DLL Name: (\S+)$", run("objdump", "-p", program), re.MULTILINE)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def origins(paths):
    """Where each path came from. The map gives paths as the linker found
    them (/usr/bin/../lib/...); dpkg knows them as installed, before or
    after the /usr merge's links: both forms are asked, of one dpkg -S."""
    from debian.deb822 import Deb822
    found = {}
    asked = {}
    for path in paths:
        built = os.path.dirname(os.path.dirname(os.path.realpath(path)))
        if os.path.isfile(os.path.join(built, "SOURCE")):
            with open(os.path.join(built, "SOURCE"), encoding="utf-8") as source:
                fields = Deb822(source)
            maintainer, dsc = source_record(fields["Source"], fields["Version"])
            found[path] = Origin("", "source", fields["Version"], fields["Source"], fields["Version"],
                                 "", os.path.join(built, "copyright"), maintainer, dsc)
        else:
            for candidate in (os.path.normpath(path), os.path.realpath(path)):
                asked.setdefault(candidate, path)
    if not asked:
        return found
    owners = {}
    for path, packages in owners_of(asked).items():
        if path in asked:
            owners.setdefault(asked[path], packages[0])
    facts = {}
    for record in installed(sorted(set(owners.values()))):
        facts[record["Package"]] = facts[f"{record['Package']}:{record['Architecture']}"] = record
    for path, package in owners.items():
        record = facts[package]
        name = record["Package"]
        found[path] = Origin(name, record["Architecture"], record["Version"], record["Source"],
                             record["Source-Version"], record["Built-Using"],
                             f"/usr/share/doc/{name}/copyright", record["Maintainer"],
                             package_sha256(name, record["Architecture"], record["Version"]))
    return found


def owners_of(paths):
    """The installed packages that hold each of PATHS, as dpkg -S names
    them (NAME or NAME:ARCH): {path: [package...]}, without the paths that
    no package holds, which make dpkg fail while the owners it found still
    count. Its lines are "PACKAGE[, PACKAGE...]: PATH", and a diversion's
    "diversion by PACKAGE from: PATH", which names no owner."""
    found = {}
    paths = list(paths)
    for start in range(0, len(paths), 200):
        search = subprocess.run(["dpkg-query", "--search", "--", *paths[start:start + 200]],
                                capture_output=True, text=True)
        for line in search.stdout.splitlines():
            owned = re.fullmatch(r"([^\s,:]+(?::[^\s,:]+)?(?:, [^\s,:]+(?::[^\s,:]+)?)*): (/.*)", line)
            if owned:
                found.setdefault(owned.group(2), []).extend(owned.group(1).split(", "))
    return found


# What installed() gives of each package: dpkg-query's fields by the names
# of a record's fields.
INSTALLED_FIELDS = {"Package": "Package", "Architecture": "Architecture", "Version": "Version",
                    "Source": "source:Package", "Source-Version": "source:Version",
                    "Built-Using": "Built-Using", "Maintainer": "Maintainer"}


def installed(packages):
    """dpkg's record of each of the installed PACKAGES, with the fields of
    INSTALLED_FIELDS, each package's source and its version among them."""
    from debian.deb822 import Deb822
    if not packages:
        return []
    form = "".join(f"{name}: ${{{field}}}\n" for name, field in INSTALLED_FIELDS.items()) + "\n"
    return list(Deb822.iter_paragraphs(run("dpkg-query", "--show", f"--showformat={form}", *packages)))


def apt_cache(*arguments):
    """apt-cache's answer. Debian's container images keep no cache of apt's
    lists, which apt-cache then makes anew, for seconds, at every call: it
    keeps one here (in the folder that ALTSUM_APT_CACHE names, where it is
    set), which it makes again when the lists change."""
    cache = os.environ.get("ALTSUM_APT_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "altsum", "apt")
    os.makedirs(cache, exist_ok=True)
    return subprocess.run(["apt-cache", "-o", f"Dir::Cache::pkgcache={cache}/pkgcache.bin",
                           "-o", f"Dir::Cache::srcpkgcache={cache}/srcpkgcache.bin", *arguments],
                          capture_output=True, text=True).stdout


def package_sha256(name, architecture, version):
    """The SHA-256 that Debian's archive gives the package, from apt's
    record of it."""
    from debian.deb822 import Packages
    package = name if architecture == "all" else f"{name}:{architecture}"
    shown = apt_cache("show", f"{package}={version}")
    for record in Packages.iter_paragraphs(shown, use_apt_pkg=False):
        if record.get("Version") == version and record.get("SHA256"):
            return record["SHA256"]
    raise Failure(f"apt has no record of {package} {version}, whose SHA-256 the bill of materials "
                  "gives: run apt-get update")


def source_record(source, version):
    """The maintainer of Debian's source package, and its .dsc's SHA-256,
    from apt's record of the archive's sources."""
    from debian.deb822 import Sources
    for record in Sources.iter_paragraphs(apt_cache("showsrc", "--only-source", source), use_apt_pkg=False):
        if record.get("Version") != version:
            continue
        for file in record.get("Checksums-Sha256", []):
            if file["name"].endswith(".dsc"):
                return record["Maintainer"], file["sha256"]
    raise Failure(f"apt has no record of Debian's source {source} {version}, whose .dsc's SHA-256 the "
                  "bill of materials gives: it needs a deb-src line and apt-get update (.ci/run adds one)")


def claimed_by(name, origin):
    """The first component that claims the input NAME (PATH or
    PATH(MEMBER)) from ORIGIN, with the source version it was built from."""
    for component in COMPONENTS:
        if not any(fnmatch.fnmatchcase(name, pattern) for pattern in component.files):
            continue
        if fnmatch.fnmatchcase(origin.source, component.source):
            return component, origin.source_version
        for source, version in built_using(origin):
            if fnmatch.fnmatchcase(source, component.source):
                return component, version
    return None, None


def built_using(origin):
    """The sources, and their versions, that the package's Built-Using
    names: what it was built with, beside its own source."""
    from debian.deb822 import PkgRelation
    if not origin.built_using.strip():
        return []
    return [(used["name"], used["version"][1]) for alternatives in PkgRelation.parse_relations(origin.built_using)
            for used in alternatives if used["version"]]


def components_linked(inputs, build_dir, sources=None, target=""):
    """Each component that the link took inputs from, in the order of
    COMPONENTS; fails, naming them, where an input has none. SOURCES maps
    a Debian source package's name to the folder of its source, which a
    component's member_sources read, for the CPU of the TARGET triple."""
    sources = sources or {}
    external = [i for i in inputs
                if os.path.isabs(i.path) and not i.path.startswith(build_dir.rstrip("/") + "/")]
    where = origins(sorted({i.path for i in external}))
    taken, unclaimed = {}, []
    for i in external:
        origin = where.get(i.path)
        full_name = f"{i.path}({i.member})" if i.member else i.path
        component, version = claimed_by(full_name, origin) if origin else (None, None)
        if component is None:
            unclaimed.append(f"  {full_name}: from "
                             + (origin.describe() if origin else "no Debian package"))
            continue
        taken.setdefault((component.name, version, origin), []).append(i)
    if unclaimed:
        raise Failure("no component of packaging/components.py claims these inputs of the link:\n"
                      + "\n".join(unclaimed) + "\nA new component must give the terms under which it may ship.")
    order = {c.name: n for n, c in enumerate(COMPONENTS)}
    by_name = {c.name: c for c in COMPONENTS}
    linked = [Linked(by_name[name], version, origin, tuple(found),
                     sources.get(by_name[name].source, sources.get(origin.source, "")))
              for (name, version, origin), found in taken.items()]
    checked = []
    for each in linked:
        if each.component.run_time_only and each.in_program():
            raise Failure(f"the link took {', '.join(i.name() for i in each.inputs)} of "
                          f"{each.component.name}, whose terms would ask that its source ship with the "
                          "program: link the program without it")
        if each.component.member_sources:
            check_member_terms(each, target)
        check_vulnerabilities(each)
        if isinstance(each.component.notice, SourceExceptions):
            each = start_up_terms(each, target)
        checked.append(each)
    return sorted(checked, key=lambda l: (order[l.component.name], l.version, l.origin.describe()))


def system_parts(program):
    """A part for each library of the system that the program imports (on
    Windows), claimed by SYSTEM_LIBRARIES; fails, naming it, for one that
    none claims."""
    parts = []
    for name in imported_libraries(program):
        library = next((l for l in SYSTEM_LIBRARIES if any(fnmatch.fnmatch(name, f) for f in l.files)), None)
        if library is None:
            raise Failure(f"the program imports {name}, which no library of packaging/components.py's "
                          "SYSTEM_LIBRARIES claims")
        component = Component(name=name, source="", files=library.files, licence=library.licence,
                              debian_licence=library.licence, holders=library.creator.name,
                              passed_on=library.passed_on, notice=None, run_time_only=True,
                              creator=library.creator)
        origin = Origin("", "", "", "", "", "", "", system="Windows")
        parts.append(Linked(component, "", origin, (Input("shared", name),)))
    return parts


def fixed_in_changelog(origin, vulnerability):
    """Whether Debian's changelog of the package names the fault (as it
    names each that it fixes)."""
    import gzip
    folder = os.path.dirname(origin.copyright)
    for name in ("changelog.Debian.gz", "changelog.gz"):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with gzip.open(path, "rt", encoding="utf-8", errors="replace") as file:
                return vulnerability.id in file.read()
    return False


def open_vulnerabilities(each):
    return [v for v in each.component.vulnerabilities if not fixed_in_changelog(each.origin, v)]


def check_vulnerabilities(each):
    """A link that takes the code of a known fault that Debian has not
    fixed stops, naming the fault and the inputs."""
    for vulnerability in open_vulnerabilities(each):
        taken = [i.name() for i in each.inputs
                 if any(fnmatch.fnmatchcase(f"{i.path}({i.member})", m) for m in vulnerability.members)]
        if taken:
            raise Failure(f"the link took {', '.join(taken)} of {each.component.name} {each.version}, "
                          f"which holds {vulnerability.code}, whose fault {vulnerability.id} Debian's "
                          "changelog does not name as fixed: link the program without it")


def licence_terms(text, terms):
    """The SPDX ids of the licence and exceptions whose words TEXT holds,
    as "LICENCE WITH EXCEPTION"; empty where it names none."""
    flat = " ".join(text.split())
    found = [spdx for spdx, words in terms if all(" ".join(w.split()) in flat for w in words)]
    if not found:
        return ""
    return " WITH ".join(found)


def start_up_terms(each, target):
    """The component, with its licence as its start-up objects' source
    files give it, each file's copyright lines and the exception it
    states."""
    notice = each.component.notice
    if not each.source_tree:
        raise Failure(f"the terms of {each.component.name} are in its source files, in Debian's source of "
                      f"{each.component.source}, which the notice step was not given (--source "
                      f"{each.component.source}=DIR)")
    cpu = target.split("-")[0]
    matching = [(name, folders) for name, folders in notice.sysdeps if cpu.startswith(name)]
    if not matching:
        raise Failure(f"no folder of {each.component.source}'s sysdeps for the CPU of {target or '(no target)'}")
    folders = max(matching, key=lambda match: len(match[0]))[1]
    read, ids = {}, []
    for given in each.inputs:
        patterns = dict(notice.sources).get(os.path.basename(given.path))
        if patterns is None:
            raise Failure(f"{given.name()} of {each.component.name}: no source files of it are known "
                          "(packaging/components.py)")
        for pattern in patterns:
            candidates = [pattern.format(sysdeps=folder) for folder in folders] if "{sysdeps}" in pattern else [pattern]
            path = next((c for c in candidates if os.path.isfile(os.path.join(each.source_tree, c))), None)
            if path is None:
                raise Failure(f"{given.name()} of {each.component.name}: none of {', '.join(candidates)} is in "
                              f"{each.source_tree}")
            if path in read:
                continue
            comment = opening_comment_of(os.path.join(each.source_tree, path))
            terms = licence_terms(comment, notice.terms)
            read[path] = (path, tuple(l.strip() for l in comment.splitlines() if "Copyright" in l),
                          exception_paragraphs(comment) if " WITH " in terms else "", terms)
            if terms:
                ids.append(terms)
    if not ids:
        raise Failure(f"no source file of {each.component.name} says under which terms it is")
    licence = " AND ".join(dict.fromkeys(ids))
    return dataclasses.replace(each, terms=licence, sources_read=tuple(read.values()))


def opening_comment_of(path):
    """The text of the comment that opens the source file PATH, without
    its marks; empty where it opens with none."""
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    found = re.match(r"\s*/\*(.*?)\*/", text, re.DOTALL)
    if not found:
        return ""
    return "\n".join(re.sub(r"^\s*\* ?", "", line).strip() for line in found.group(1).splitlines())


def exception_paragraphs(comment):
    """The paragraphs of a licence comment that state its exception: from
    the one that opens "In addition to the permissions" to the last before
    the disclaimer ("... is distributed in the hope")."""
    paragraphs = [" ".join(p.split()) for p in re.split(r"\n\s*\n", comment) if p.strip()]
    start = next((n for n, p in enumerate(paragraphs) if p.startswith("In addition to the permissions")), None)
    if start is None:
        return ""
    end = next((n for n, p in enumerate(paragraphs) if n > start and "distributed in the hope" in p),
               len(paragraphs))
    return "\n\n".join(paragraphs[start:end])


def source_files(tree, patterns, arch, given):
    """The source files, relative to TREE, that the input GIVEN may have
    been built from: those that the first of PATTERNS to name any names."""
    stem = glob.escape(os.path.splitext(given.member or os.path.basename(given.path))[0])
    for alternatives in patterns:
        found = sorted({path for pattern in alternatives.split()
                        for path in glob.glob(os.path.join(glob.escape(tree),
                                                           pattern.format(stem=stem, arch=arch)))})
        if found:
            return [os.path.relpath(path, tree) for path in found]
    return []


def source_arch(tree, target):
    """The source's folder for the target's CPU: the longest name under
    TREE/arch that the triple's CPU begins with."""
    cpu = target.split("-")[0]
    arches = [name for name in os.listdir(os.path.join(tree, "arch")) if cpu.startswith(name)]
    if not arches:
        raise Failure(f"{tree}/arch has no folder for the CPU of {target or '(no target)'}")
    return max(arches, key=len)


def check_member_terms(each, target):
    """Each input of the component comes from a source file that its
    copyright file covers with a paragraph under the component's licence;
    the build stops on the first that does not, naming the paragraph."""
    component = each.component
    if not each.source_tree:
        raise Failure(f"the terms of each member of {component.name} come from Debian's source of "
                      f"{each.origin.source}, which the notice step was not given (--source "
                      f"{each.origin.source}=DIR)")
    arch = source_arch(each.source_tree, target)
    copyright = copyright_of(each.origin)
    for given in each.inputs:
        paths = source_files(each.source_tree, component.member_sources, arch, given)
        if not paths:
            raise Failure(f"{given.name()} of {component.name}: no source file of it in "
                          f"{each.source_tree} ({'; '.join(component.member_sources)})")
        for path in paths:
            check_file_terms(each, copyright, given, path)


def check_file_terms(each, copyright, given, path):
    component = each.component
    paragraph = copyright.find_files_paragraph(path)
    if paragraph is None:
        raise Failure(f"{given.name()} of {component.name}: {each.origin.copyright} covers no "
                      f"file {path}")
    if spdx_name(paragraph.license.synopsis) != component.licence.lower():
        raise Failure(f"{given.name()}, from {path}, is under {paragraph.license.synopsis}, not "
                      f"{component.name}'s {component.licence}: {each.origin.copyright}'s paragraph "
                      f"\"Files: {' '.join(paragraph.files)}\", License: "
                      f"{paragraph.license.synopsis}. It needs a component of its own in "
                      "packaging/components.py, before this one")


def wrapped(text, indent="", first=""):
    return textwrap.fill(text, width=76, initial_indent=first or indent, subsequent_indent=indent,
                         break_on_hyphens=False, break_long_words=False)


def taken_list(each):
    """What the link took of a component: its objects, then each archive's
    members."""
    objects = [i.name() for i in each.inputs if i.kind == "object"]
    archives = {}
    for i in each.inputs:
        if i.kind == "member":
            archives.setdefault(os.path.basename(i.path), []).append(i.member)
    parts = [" ".join(objects)] if objects else []
    parts += [f"{archive}: {' '.join(members)}" for archive, members in archives.items()]
    return "; ".join(parts)


def without_exception(each):
    """The source files of a component's objects that give it its licence
    with no exception (glibc 2.36's csu/init.c, in every crt1.o), each with
    that licence."""
    return [(path, terms) for path, _, _, terms in each.sources_read if terms and " WITH " not in terms]


def sources_asked_for(linked, program, version):
    """What a copy must let its user have besides the notices: nothing,
    unless the link took a file under the LGPL 2.1 with no exception, whose
    section 6 asks that the program can be linked again with a changed
    library."""
    sentences = []
    for each in linked:
        files = without_exception(each)
        if not files:
            continue
        others = [f"{path} ({terms})" for path, terms in files if not terms.startswith("LGPL-2.1")]
        if others:
            raise Failure(f"of {each.component.name}, the link took {', '.join(others)} with no exception: "
                          "packaging/notice.py knows only what the LGPL 2.1 asks of a copy")
        sentences.append(
            f"{', '.join(path for path, _ in files)}, of the {each.component.name}, "
            f"{'is' if len(files) == 1 else 'are'} under the {files[0][1]} with no exception: "
            "its section 6 asks that whoever passes the program on lets its user link it again with "
            "a changed library, giving them, with the program or in one of the other ways that the "
            f"section allows, altsum's source, the release's altsum-{version}.tar.gz, and the "
            f"library's, Debian's source package {each.component.source} {each.version}.")
    if not sentences:
        return (f"It need carry no source code: each part of {program} is under terms that ask "
                "only for notices.")
    return " ".join(sentences) + " Each other part is under terms that ask only for notices."


def redistributing(linked, program, version, carried, altsums):
    """What a copy must carry (CARRIED), and what source it must let its
    user have: a sentence for altsum, whose licence is in ALTSUMS, and one
    for each component."""
    lines = ["Redistributing", "",
             wrapped(f"A copy of this download, whole or in part, changed or not, must carry "
                     f"{carried} with it. " + sources_asked_for(linked, program, version)), ""]
    lines.append(wrapped("altsum's own code is under the MIT licence, which asks that its copyright "
                         f"notice and permission notice, {altsums}, travel with a copy.", "  ", "- "))
    for passed_on in dict.fromkeys(each.component.passed_on for each in linked):
        lines.append(wrapped(passed_on, "  ", "- "))
    return lines


def summary(linked):
    lines = ["Components", ""]
    for each in linked:
        lines.append(each.heading())
        lines.append(f"  licence:  {each.licence()}")
        lines.append(wrapped(each.origin.describe(), " " * 12, "  from:     "))
        if each.in_program():
            lines.append(wrapped(taken_list(each), " " * 12, "  linked:   "))
        else:
            shared = ", ".join(i.name() for i in each.inputs)
            lines.append(wrapped(f"{shared}, loaded where the program runs: no part of this download",
                                 " " * 12, "  run time: "))
        lines.append("")
    return lines


def copyright_of(origin):
    from debian.copyright import Copyright
    with open(origin.copyright, encoding="utf-8") as file:
        return Copyright(file, strict=False)


def licence_text(copyright, paragraph):
    """A paragraph's licence text: its own, or the stand-alone License
    paragraph's that it names."""
    if paragraph.license.text:
        return paragraph.license.text
    for standalone in copyright.all_license_paragraphs():
        if standalone.license.synopsis == paragraph.license.synopsis:
            return standalone.license.text
    raise Failure(f"no text of the licence {paragraph.license.synopsis} in the copyright file")


def spdx_name(debian_name):
    """A licence's name in Debian's copyright format as SPDX's, in lower
    case: mostly the same name, but for the MIT licence, which Debian calls
    Expat, and the public domain, for which SPDX has no id."""
    return {"expat": "mit", "public-domain": "licenseref-public-domain"}.get(
        debian_name.lower(), debian_name.lower())


def notice_text(each):
    """What the component's terms ask a copy to carry, from its own
    copyright file: its copyright lines and its licence's text."""
    notice = each.component.notice
    if isinstance(notice, ExceptionOnly):
        return exception_text(each)
    if isinstance(notice, SourceExceptions):
        return source_exceptions_text(each)
    if isinstance(notice, PublicDomain):
        copyright = copyright_of(each.origin)
        paragraph = copyright.find_files_paragraph(notice.path)
        terms = paragraph.license.synopsis if paragraph else "no paragraph"
        if terms != "public-domain":
            raise Failure(f"{each.component.name} is claimed to be in the public domain, but "
                          f"{each.origin.copyright} gives {terms} for {notice.path}")
        return [wrapped(f"Nothing: Debian's copyright file of {each.origin.source} says that they are in "
                        f"the public domain, in these words, of the files {' '.join(paragraph.files[:3])}"
                        f"{' and others' if len(paragraph.files) > 3 else ''}:"), ""] + \
            licence_text(copyright, paragraph).splitlines()
    copyright = copyright_of(each.origin)
    if isinstance(notice, (FileParagraph, SourceNotice)):
        paragraphs = [copyright.find_files_paragraph(notice.path)]
        if paragraphs[0] is None:
            raise Failure(f"{each.origin.copyright} covers no file {notice.path}")
    else:
        paragraphs = [p for p in copyright.all_files_paragraphs()
                      if p.license.synopsis == notice.licence
                      and not all(f.startswith("debian/") for f in p.files)]
        if not paragraphs:
            raise Failure(f"{each.origin.copyright} has no files under {notice.licence}")
    for paragraph in paragraphs:
        if spdx_name(paragraph.license.synopsis) != each.component.licence.lower():
            raise Failure(f"{each.component.name}'s licence is {each.component.licence}, but "
                          f"{each.origin.copyright} gives {paragraph.license.synopsis} for what "
                          "its notice quotes")
    if isinstance(notice, SourceNotice):
        return opening_comment(each, notice.path)
    holders = dict.fromkeys(line.strip() for p in paragraphs for line in p.copyright.splitlines())
    lines = [f"Copyright {holder}" for holder in holders if holder]
    return lines + [""] + licence_text(copyright, paragraphs[0]).splitlines()


def exception_text(each):
    """The component's copyright lines and its exception, whole, as its
    copyright file gives them."""
    notice = each.component.notice
    with open(each.origin.copyright, encoding="utf-8") as file:
        lines = file.read().splitlines()
    start = next((n for n, line in enumerate(lines) if line.strip() == notice.heading), None)
    last = next((n for n, line in enumerate(lines) if start is not None and n > start
                 and line.strip() == notice.last), None)
    if start is None or last is None:
        raise Failure(f"{each.origin.copyright} does not hold {notice.exception} from \"{notice.heading}\" to "
                      f"\"{notice.last}\"")
    end = last + 1
    while end < len(lines) and not lines[end].strip():
        end += 1
    while end < len(lines) and lines[end].strip():
        end += 1
    opening = next((n for n, line in enumerate(lines) if line.startswith(notice.copyright)), None)
    if opening is None:
        raise Failure(f"{each.origin.copyright} has no paragraph that opens \"{notice.copyright}\"")
    holders = []
    for line in lines[opening:]:
        if not line.strip():
            break
        holders.append(line.strip())
    return [" ".join(holders), "",
            wrapped(f"{notice.exception[0].upper()}{notice.exception[1:]} lets the program be passed on "
                    f"under any terms; its text, from Debian's copyright file of {each.origin.source}:"),
            ""] + [line.rstrip() for line in lines[start:end]]


def source_exceptions_text(each):
    """The start-up files' copyright lines and terms, each file's as its
    source gives them, and the exception in their words."""
    version = os.path.basename(each.source_tree.rstrip("/")).replace("source-", "", 1)
    holders = dict.fromkeys(line for _, lines, _, _ in each.sources_read for line in lines)
    by_terms = {}
    for path, _, _, terms in each.sources_read:
        by_terms.setdefault(terms or "no terms of its own", []).append(path)
    lines = list(holders) + ["", wrapped(f"Their source files, in Debian's source of {each.component.source} "
                                         f"{version}, say that they are under these terms:"), ""]
    for terms, paths in by_terms.items():
        lines.append(wrapped(f"{', '.join(paths)}: {terms}", "    ", "  "))
    # Files of one source word the exception differently, as its years
    # went by: each wording is quoted with the files that give it.
    worded = {}
    for path, _, exception, _ in each.sources_read:
        if exception:
            worded.setdefault(exception, []).append(path)
    for exception, paths in worded.items():
        lines += ["", wrapped(f"The exception, in the words of {', '.join(paths)}:"), ""]
        lines += [wrapped(paragraph) + "\n" for paragraph in exception.split("\n\n")]
        lines[-1] = lines[-1].rstrip("\n")
    return lines


def opening_comment(each, path):
    """The comment that opens the source file PATH of Debian's source of
    the component, as its lines read without the comment's marks."""
    if not each.source_tree:
        raise Failure(f"{each.component.name}'s notice is in its source file {path}, in Debian's "
                      f"source of {each.origin.source}, which the notice step was not given")
    with open(os.path.join(each.source_tree, path), encoding="utf-8") as file:
        text = file.read()
    found = re.match(r"\s*/\*(.*?)\*/", text, re.DOTALL)
    if not found or "Copyright" not in found.group(1):
        raise Failure(f"{path} of {each.origin.source} does not open with its copyright notice")
    lines = [re.sub(r"^\s*\* ?", "", line).rstrip() for line in found.group(1).strip("\n").splitlines()]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def text_notice(linked, program, version, licence="LICENSE", notice="NOTICE"):
    lines = [f"altsum {version}: {program}, and what its link took in", ""]
    lines += redistributing(linked, program, version, f"{licence} and this {notice}", f"in {licence}") + [""]
    lines += summary(linked)
    lines += ["Notices", ""]
    for each in linked:
        if each.component.notice is None:
            continue
        lines += [f"{each.component.name}:", ""] + notice_text(each) + [""]
    return "\n".join(lines).rstrip("\n") + "\n"


def quoted(texts):
    """Lines as a field of Debian's format quotes them."""
    lines = [line for text in texts for line in text.split("\n")]
    return [" " + line if line.strip() else " ." for line in lines]


def copyright_holders(each):
    """The part's copyright lines, with the years that its source gives, as
    its notice quotes them, without their "Copyright (C)"; its holders,
    where its notice quotes none."""
    found = [re.sub(r"^.*?Copyright\s*(\([cC]\)\s*)?", "", line) for line in notice_text(each)
             if re.match(r"^(\S+ is )?Copyright\b", line)]
    return found or [each.component.holders]


# The names that Debian's copyright format gives the licences that a
# part's source files name, as SPDX's ids.
DEBIAN_NAMES = {"LGPL-2.1-or-later": "LGPL-2.1+",
                "LGPL-2.1-or-later WITH GCC-exception-2.0-note": "LGPL-2.1+ with GCC-2.0 exception"}
# Where every Debian system has the text of a licence that a part's source
# files name.
COMMON_LICENCES = {"LGPL-2.1-or-later": "LGPL-2.1"}


def debian_licences(each):
    """The part's licences, as Debian's copyright format names them."""
    if not each.terms:
        return [each.component.debian_licence]
    return [DEBIAN_NAMES[term] for term in each.terms.split(" AND ")]


def debian_copyright(linked, program, version):
    with open(ALTSUM_LICENCE, encoding="utf-8") as file:
        mit = file.read().splitlines()
    holders = [line[len("Copyright (c) "):] for line in mit if line.startswith("Copyright (c) ")]
    if not holders:
        raise Failure(f"no copyright line in {ALTSUM_LICENCE}")
    in_program = [each for each in linked if each.in_program()]
    licences = list(dict.fromkeys(name for each in in_program for name in debian_licences(each)))
    comment = quoted(redistributing(linked, program, version, "this copyright file", "below") + [""]
                     + summary(linked))
    while comment[-1] == " .":
        comment.pop()
    lines = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
             "Upstream-Name: altsum", "Comment:" + comment[0]] + comment[1:]
    lines += ["", "Files: *", f"Copyright: {holders[0]}", "License: Expat", "",
              f"Files: {program}", f"Copyright: {holders[0]}"]
    lines += [" " + h for h in dict.fromkeys(h for each in in_program for h in copyright_holders(each))]
    lines += ["License: " + " and ".join(["Expat"] + licences), "",
              "License: Expat"]
    lines += quoted(mit[mit.index(next(l for l in mit if l.startswith("Permission"))):])
    for licence in licences:
        lines += ["", f"License: {licence}"]
        for each in in_program:
            names = debian_licences(each)
            if licence not in names:
                continue
            notice = each.component.notice
            if names.index(licence) == 0:
                lines += quoted([f"{each.component.name}:", ""] + notice_text(each))
            if isinstance(notice, ExceptionOnly):
                lines += quoted(["", f"On Debian systems, the full text of the licence is in "
                                 f"/usr/share/common-licenses/{notice.common_licence}."])
            elif each.terms:
                spdx = each.terms.split(" AND ")[names.index(licence)].split(" WITH ")[0]
                lines += quoted(["", f"On Debian systems, the full text of the licence is in "
                                 f"/usr/share/common-licenses/{COMMON_LICENCES[spdx]}."])
    return "\n".join(lines) + "\n"


def spdx_licence(linked):
    licences = ["MIT"] + [each.licence() for each in linked if each.in_program()]
    return " AND ".join(dict.fromkeys(licences)) + "\n"


def licence_entry(expression, acknowledgement, text=""):
    """One licence as CycloneDX's licence object: an SPDX id by its id, which
    the schema checks; an expression or a LicenseRef by its name, with its
    TEXT where there is one."""
    if " " in expression or expression.startswith("LicenseRef-"):
        entry = {"name": expression, "acknowledgement": acknowledgement}
    else:
        entry = {"id": expression, "acknowledgement": acknowledgement}
    if text:
        entry["text"] = {"contentType": "text/plain", "content": text}
    return {"license": entry}


def spdx_licences(concluded, declared="", text=""):
    """A part's licences as CycloneDX gives them: the one concluded from its
    files, and where its copyright file declares another, that one beside
    it. CycloneDX takes an expression alone, so an expression beside
    another licence, or one with a text, is given by its name."""
    if not declared and not text and " " in concluded:
        return [{"expression": concluded, "acknowledgement": "concluded"}]
    entries = [licence_entry(concluded, "concluded", text)]
    if declared:
        entries.append(licence_entry(declared, "declared"))
    return entries


def bsi_properties(filename, executable, archive, structured):
    """The properties of BSI's taxonomy, each once: the file's name (where
    the component is one file), and whether it holds code that runs, is an
    archive, and keeps the list of what it holds."""
    properties = [{"name": "bsi:component:filename", "value": filename}] if filename else []
    return properties + [
        {"name": "bsi:component:executable", "value": "executable" if executable else "non-executable"},
        {"name": "bsi:component:archive", "value": "archive" if archive else "no archive"},
        {"name": "bsi:component:structured", "value": "structured" if structured else "unstructured"}]


def creator_of(each):
    """Who made the part, as CycloneDX's manufacturer: from its copyright
    file's Upstream-Name, Upstream-Contact and Source where the file is in
    Debian's machine-readable format; else the component's creator, whose
    address the file must give."""
    component = each.component
    if each.origin.system:
        return {"name": component.creator.name, "url": [component.creator.url]}
    with open(each.origin.copyright, encoding="utf-8") as file:
        text = file.read()
    if text.startswith("Format:"):
        header = copyright_of(each.origin).header
        contacts = [c for c in (header.upstream_contact or ()) if c.strip()]
        urls = [u for field in contacts + [header.source or ""] for u in re.findall(r"\w+://[^\s<>]+", field)]
        emails = [contact(c) for c in contacts if re.search(r"<[^>]+@[^>]+>", c)]
        entity = {"name": header.upstream_name or component.name}
        if urls:
            entity["url"] = list(dict.fromkeys(urls))
        if emails:
            entity["contact"] = emails
        if not urls and not emails:
            raise Failure(f"{each.origin.copyright} gives no Upstream-Contact nor Source of "
                          f"{component.name}'s creator")
        return entity
    if component.creator is None or component.creator.url not in text:
        raise Failure(f"{each.origin.copyright} is not in Debian's machine-readable format and does not "
                      f"give the address of {component.name}'s creator "
                      f"({component.creator.url if component.creator else 'packaging/components.py names none'})")
    return {"name": component.creator.name, "url": [component.creator.url]}


def declared_licence(each):
    """The licence that the part's copyright file declares, where it is
    another than the one concluded from its source files."""
    if not each.terms:
        return ""
    with open(each.origin.copyright, encoding="utf-8") as file:
        declared = licence_terms(file.read(), each.component.notice.terms)
    return declared if declared and declared != each.terms else ""


def public_domain_text(each):
    """The words in which the part's copyright file puts it in the public
    domain."""
    notice = each.component.notice
    if not isinstance(notice, PublicDomain):
        return ""
    copyright = copyright_of(each.origin)
    return licence_text(copyright, copyright.find_files_paragraph(notice.path))


def file_component(ref, each, path):
    """A file that the link read of the part, with what BSI's taxonomy says
    of it and, where it is part of the download, the SHA-512 of the file
    that the link read."""
    name = os.path.basename(path)
    archive = name.endswith(".a")
    component = {"type": "file", "bom-ref": f"{ref}, {name}", "name": name,
                 "properties": bsi_properties(name, True, archive, archive)}
    if os.path.isabs(path) and any(i.path == path and i.kind != "shared" for i in each.inputs):
        component["externalReferences"] = [{
            "type": "distribution", "url": os.path.normpath(path),
            "comment": f"the file that the link read, as {each.origin.describe()} holds it",
            "hashes": [{"alg": "SHA-512", "content": sha("sha512", path)}]}]
    else:
        component["description"] = "loaded where the program runs: no part of this download"
    return component


def vulnerability_statements(linked, refs):
    """For each known fault of a part that Debian has not fixed and whose
    code the link did not take: the program is not affected."""
    statements = []
    for each, ref in zip(linked, refs):
        for vulnerability in open_vulnerabilities(each):
            statements.append({
                "bom-ref": f"{vulnerability.id}, {ref}",
                "id": vulnerability.id,
                "source": {"name": "NVD", "url": f"https://nvd.nist.gov/vuln/detail/{vulnerability.id}"},
                "analysis": {
                    "state": "not_affected",
                    "justification": "code_not_present",
                    "detail": f"The fault is in {vulnerability.code}. The program's link took none of "
                              f"{', '.join(vulnerability.members)}, as its link map shows: the code is not "
                              "in the program, and a link that takes it stops the build.",
                },
                "affects": [{"ref": ref}],
                "properties": [{"name": "altsum:absent-input", "value": member}
                               for member in vulnerability.members],
            })
    return statements


def part_properties(each):
    """Where the purl's package has another version than the part's own
    (a cross toolchain's package, a rebuild's), which version is which."""
    if not each.origin.package or each.origin.version == each.version:
        return []
    source = each.origin.source
    if each.version != each.origin.source_version:
        source = next(name for name, version in built_using(each.origin) if version == each.version)
    return [{"name": "altsum:source-version", "value": f"{source} {each.version}"},
            {"name": "altsum:package-version", "value": f"{each.origin.package} {each.origin.version}"}]


def bill_of_materials(linked, version, built, program, time, supplier, author, referrers):
    """The bill of the program BUILT (PROGRAM in the download) and its parts;
    the download that it describes is named in it later
    (describe_download)."""
    components, refs, files = [], [], {}
    for each in linked:
        ref = f"{each.component.name}, {each.origin.purl() or each.origin.describe()}"
        paths = list(dict.fromkeys(i.path for i in each.inputs))
        nested = [file_component(ref, each, path) for path in paths]
        for path, part in zip(paths, nested):
            files[path] = part["bom-ref"]
        archive = any(path.endswith(".a") for path in paths)
        component = {
            "type": "library",
            "bom-ref": ref,
            "manufacturer": creator_of(each),
            "name": each.component.name,
            "licenses": spdx_licences(each.licence(), declared_licence(each), public_domain_text(each)),
        }
        if each.origin.system:
            component["supplier"] = {"name": each.component.creator.name, "url": [each.component.creator.url]}
        else:
            component["supplier"] = {"name": "Debian", "url": ["https://www.debian.org/"],
                                     "contact": [contact(each.origin.maintainer)]}
            component["version"] = each.version
            component["hashes"] = [{"alg": "SHA-256", "content": each.origin.sha256}]
            component["purl"] = each.origin.purl()
            component["externalReferences"] = [{
                "type": "source-distribution", "url": each.origin.source_purl(),
                "comment": f"Debian's source of {each.origin.source}, whose .dsc has this SHA-256",
                "hashes": [{"alg": "SHA-256", "content": source_record(each.origin.source,
                                                                      each.origin.source_version)[1]}]}]
        component["evidence"] = {"occurrences": [{"location": i.name()} for i in each.inputs]}
        if not each.in_program():
            component["description"] = "loaded where the program runs: no part of this download"
        component["properties"] = bsi_properties(nested[0]["name"] if len(nested) == 1 else "", True,
                                                 archive, archive) + part_properties(each)
        component["components"] = nested
        components.append(component)
        refs.append(ref)
    depends = {ref: set() for ref in refs}
    part_of = {i.name() if not i.member else f"{i.path}({i.member})": ref
               for each, ref in zip(linked, refs) for i in each.inputs}
    part_of.update({i.path: ref for each, ref in zip(linked, refs) for i in each.inputs if not i.member})
    for each, ref in zip(linked, refs):
        for i in each.inputs:
            needing = part_of.get(referrers.get(f"{i.path}({i.member})", ""))
            if i.member and needing and needing != ref:
                depends[needing].add(ref)
    name = os.path.basename(program)
    program_ref = f"altsum, {program}"
    moment = datetime.datetime.fromtimestamp(int(time), datetime.timezone.utc)
    creator = {"name": supplier, "contact": [contact(author)]}
    every = ["altsum", program_ref] + [r for c in components for r in [c["bom-ref"]] +
                                       [f["bom-ref"] for f in c["components"]]]
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "version": 1,
        "metadata": {
            "timestamp": moment.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "manufacturer": creator,
            "authors": [contact(author)],
            "tools": {"components": [{
                "type": "application",
                "supplier": {"name": supplier},
                "name": "notice.py",
                "version": version,
                "description": "altsum's packaging/notice.py, which makes the bill from the link "
                               "map of the program",
            }]},
            "component": {
                "type": "application",
                "bom-ref": "altsum",
                "supplier": {"name": supplier},
                "manufacturer": creator,
                "name": "altsum",
                "version": version,
                "licenses": spdx_licences("MIT"),
                "purl": f"pkg:generic/altsum@{version}",
                "components": [{
                    "type": "file", "bom-ref": program_ref, "name": name,
                    "description": f"the program, {program} in the download",
                    "hashes": [{"alg": "SHA-512", "content": sha("sha512", built)}],
                    "properties": bsi_properties(name, True, False, False)}],
            },
        },
        "components": components,
        "dependencies": [{"ref": "altsum", "dependsOn": refs}] +
                        [{"ref": r, "dependsOn": sorted(depends[r])} for r in refs] +
                        [{"ref": r, "dependsOn": []} for r in every if r not in refs and r != "altsum"],
        "compositions": [{
            "aggregate": "complete",
            "assemblies": every,
            "dependencies": every,
        }],
    }
    statements = vulnerability_statements(linked, refs)
    if statements:
        bom["vulnerabilities"] = statements
    return bom


def describe_download(bom, download, source_archive=None):
    """The bill, naming the download that it describes, with its SHA-256 and
    SHA-512, and the source archive that it was built from, and numbered
    from its content."""
    bom = json.loads(json.dumps(bom))
    bom.pop("serialNumber", None)
    altsum = bom["metadata"]["component"]
    altsum["externalReferences"] = [{
        "type": "distribution",
        "url": os.path.basename(download),
        "comment": "the download that this bill of materials describes",
        "hashes": [{"alg": "SHA-256", "content": sha("sha256", download)},
                   {"alg": "SHA-512", "content": sha("sha512", download)}],
    }]
    if source_archive:
        altsum["externalReferences"].append({
            "type": "source-distribution",
            "url": os.path.basename(source_archive),
            "comment": "the source archive of the release, which the download is built from",
            "hashes": [{"alg": "SHA-256", "content": sha("sha256", source_archive)},
                       {"alg": "SHA-512", "content": sha("sha512", source_archive)}],
        })
    altsum["properties"] = bsi_properties(os.path.basename(download), False, True, True)
    head = {"bomFormat": bom.pop("bomFormat"), "specVersion": bom.pop("specVersion")}
    return {**head, "serialNumber": serial_number({**head, **bom}), **bom}


def as_json(bom):
    return json.dumps(bom, indent=2, ensure_ascii=False) + "\n"


def write(path, text, newline=None):
    with open(path, "w", encoding="utf-8", newline=newline) as file:
        file.write(text)


def main(arguments):
    if arguments[:1] == ["download"]:
        if len(arguments) not in (4, 5):
            raise Failure("usage: notice.py download BOM DOWNLOAD OUT [SOURCE_ARCHIVE]")
        _, draft, download, out, *source_archive = arguments
        with open(draft, encoding="utf-8") as file:
            write(out, as_json(describe_download(json.load(file), download, *source_archive)))
        return
    parser = argparse.ArgumentParser(prog="notice.py", usage=__doc__)
    for name in ("format", "map", "build_dir", "program", "version", "out_dir"):
        parser.add_argument(name)
    parser.add_argument("boms", nargs="*")
    for name in ("--built", "--time", "--supplier", "--author"):
        parser.add_argument(name, required=True)
    parser.add_argument("--source", action="append", default=[])
    parser.add_argument("--target", default="")
    given = parser.parse_args(arguments)
    if given.format not in ("text", "windows", "debian"):
        raise Failure(f"no such format: {given.format} (text, windows or debian)")
    sources = dict(source.split("=", 1) for source in given.source)
    inputs = link_inputs(given.map)
    if not inputs:
        raise Failure(f"{given.map} lists no input of the link")
    linked = components_linked(inputs, os.path.abspath(given.build_dir), sources, given.target)
    linked += system_parts(given.built)
    os.makedirs(given.out_dir, exist_ok=True)
    write(os.path.join(given.out_dir, "licence"), spdx_licence(linked))
    if given.format == "text":
        write(os.path.join(given.out_dir, "NOTICE"), text_notice(linked, given.program, given.version))
    elif given.format == "windows":
        write(os.path.join(given.out_dir, "NOTICE.txt"),
              text_notice(linked, given.program, given.version, "LICENSE.txt", "NOTICE.txt"), "\r\n")
    else:
        write(os.path.join(given.out_dir, "copyright"), debian_copyright(linked, given.program, given.version))
    bom = as_json(bill_of_materials(linked, given.version, given.built, given.program, given.time,
                                    given.supplier, given.author, member_referrers(given.map)))
    for path in given.boms:
        write(path, bom)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except Failure as failure:
        sys.exit(f"notice: {failure}")
