#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Writes what a download must carry about the code linked into its program,
and its bill of materials, from the link map of the very program that ships.

    notice.py FORMAT MAP BUILD_DIR PROGRAM VERSION OUT_DIR [BOM...]

FORMAT   text, for OUT_DIR/NOTICE; or debian, for OUT_DIR/copyright, a .deb's
         copyright file in Debian's machine-readable format
MAP      the link map of the program (ld -Map); the inputs under BUILD_DIR,
         or named relative to it, are altsum's own
PROGRAM  the program's path in the download, as the notice names it
BOM      each bill of materials to write, in CycloneDX 1.6's JSON: one for
         each download that holds the program

Also writes OUT_DIR/licence, the program's licences as one SPDX expression
(the RPM's License). Each input of the link from outside the build must be
claimed by a component of packaging/components.py, which says what its terms
ask; the notice opens with what a copy must carry, then names each
component with its version, its licence and what the link took from it,
then carries the texts that their terms ask for. The versions come from
dpkg, the texts from each component's own copyright file.
"""
import fnmatch
import json
import os
import subprocess
import sys
import textwrap
from dataclasses import dataclass

from debian.copyright import Copyright

from components import COMPONENTS, ExceptionOnly, FileParagraph

HERE = os.path.dirname(os.path.abspath(__file__))
ALTSUM_LICENCE = os.path.join(HERE, "..", "LICENSES", "MIT.txt")


class Failure(Exception):
    pass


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

    def purl(self):
        if not self.package:
            return f"pkg:deb/debian/{self.source}@{self.source_version}?arch=source"
        return f"pkg:deb/debian/{self.package}@{self.version}?arch={self.architecture}"

    def describe(self):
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

    def heading(self):
        return f"{self.component.name} {self.version}"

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


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def origins(paths):
    """Where each path came from. The map gives paths as the linker found
    them (/usr/bin/../lib/...); dpkg knows them as installed, before or
    after the /usr merge's links: both forms are asked, of one dpkg -S."""
    found = {}
    asked = {}
    for path in paths:
        built = os.path.dirname(os.path.dirname(os.path.realpath(path)))
        if os.path.isfile(os.path.join(built, "SOURCE")):
            with open(os.path.join(built, "SOURCE")) as source:
                fields = dict(line.rstrip("\n").split(": ", 1) for line in source if ": " in line)
            found[path] = Origin("", "source", fields["Version"], fields["Source"], fields["Version"],
                                 "", os.path.join(built, "copyright"))
        else:
            for candidate in (os.path.normpath(path), os.path.realpath(path)):
                asked.setdefault(candidate, path)
    if not asked:
        return found
    # dpkg -S fails when any path is unknown; the owners it found still count.
    search = subprocess.run(["dpkg-query", "--search", "--", *asked], capture_output=True, text=True)
    owners = {}
    for line in search.stdout.splitlines():
        if line.startswith(("diversion ", "local diversion ")) or ": " not in line:
            continue
        package, path = line.split(": ", 1)
        if path in asked:
            owners.setdefault(asked[path], package.split(",")[0])
    fields = "${Package}\t${Architecture}\t${Version}\t${source:Package}\t${source:Version}\t${Built-Using}\n"
    facts = {}
    for line in run("dpkg-query", "-W", f"-f={fields}", *sorted(set(owners.values()))).splitlines():
        package, architecture, version, source, source_version, built_using = line.split("\t")
        facts[package] = (architecture, version, source, source_version, built_using)
        facts[f"{package}:{architecture}"] = facts[package]
    for path, package in owners.items():
        architecture, version, source, source_version, built_using = facts[package]
        name = package.split(":")[0]
        found[path] = Origin(name, architecture, version, source, source_version, built_using,
                             f"/usr/share/doc/{name}/copyright")
    return found


def claimed_by(name, origin):
    """The first component that claims the input NAME (PATH or
    PATH(MEMBER)) from ORIGIN, with the source version it was built from."""
    for component in COMPONENTS:
        if not any(fnmatch.fnmatchcase(name, pattern) for pattern in component.files):
            continue
        if fnmatch.fnmatchcase(origin.source, component.source):
            return component, origin.source_version
        # Built-Using: "name (= version), name (= version)"
        for used in filter(None, (u.strip() for u in origin.built_using.split(","))):
            source, _, version = used.partition(" (= ")
            if fnmatch.fnmatchcase(source, component.source):
                return component, version.rstrip(")")
    return None, None


def components_linked(inputs, build_dir):
    """Each component that the link took inputs from, in the order of
    COMPONENTS; fails, naming them, where an input has none."""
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
    linked = [Linked(by_name[name], version, origin, tuple(found))
              for (name, version, origin), found in taken.items()]
    for each in linked:
        if each.component.run_time_only and each.in_program():
            raise Failure(f"the link took {', '.join(i.name() for i in each.inputs)} of "
                          f"{each.component.name}, whose terms would ask that its source ship with the "
                          "program: link the program without it")
    return sorted(linked, key=lambda l: (order[l.component.name], l.version, l.origin.describe()))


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


def redistributing(linked, program, carried, altsums):
    """What a copy must carry (CARRIED), and why no source: a sentence for
    altsum, whose licence is in ALTSUMS, and one for each component."""
    lines = ["Redistributing", "",
             wrapped(f"A copy of this download, whole or in part, changed or not, must carry "
                     f"{carried} with it. It need carry no source code: each part of "
                     f"{program} is under terms that ask only for notices."), ""]
    lines.append(wrapped("altsum's own code is under the MIT licence, which asks that its copyright "
                         f"notice and permission notice, {altsums}, travel with a copy.", "  ", "- "))
    for component in dict.fromkeys(each.component for each in linked):
        lines.append(wrapped(component.passed_on, "  ", "- "))
    return lines


def summary(linked):
    lines = ["Components", ""]
    for each in linked:
        lines.append(each.heading())
        lines.append(f"  licence:  {each.component.licence}")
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
    Expat."""
    return {"expat": "mit"}.get(debian_name.lower(), debian_name.lower())


def notice_text(each):
    """What the component's terms ask a copy to carry, from its own
    copyright file: its copyright lines and its licence's text."""
    notice = each.component.notice
    if isinstance(notice, ExceptionOnly):
        return [wrapped(f"Nothing: {notice.exception} lets the program be passed on under any terms.")]
    copyright = copyright_of(each.origin)
    if isinstance(notice, FileParagraph):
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
    holders = dict.fromkeys(line.strip() for p in paragraphs for line in p.copyright.splitlines())
    lines = [f"Copyright {holder}" for holder in holders if holder]
    return lines + [""] + licence_text(copyright, paragraphs[0]).splitlines()


def text_notice(linked, program, version):
    lines = [f"altsum {version}: {program}, and what its link took in", ""]
    lines += redistributing(linked, program, "LICENSE and this NOTICE", "in LICENSE") + [""]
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


def debian_copyright(linked, program):
    with open(ALTSUM_LICENCE, encoding="utf-8") as file:
        mit = file.read().splitlines()
    holders = [line[len("Copyright (c) "):] for line in mit if line.startswith("Copyright (c) ")]
    if not holders:
        raise Failure(f"no copyright line in {ALTSUM_LICENCE}")
    in_program = [each for each in linked if each.in_program()]
    components = list(dict.fromkeys(each.component for each in in_program))
    licences = list(dict.fromkeys(c.debian_licence for c in components))
    comment = quoted(redistributing(linked, program, "this copyright file", "below") + [""] + summary(linked))
    while comment[-1] == " .":
        comment.pop()
    lines = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
             "Upstream-Name: altsum", "Comment:" + comment[0]] + comment[1:]
    lines += ["", "Files: *", f"Copyright: {holders[0]}", "License: Expat", "",
              f"Files: {program}", f"Copyright: {holders[0]}"]
    lines += [" " + h for h in dict.fromkeys(c.holders for c in components)]
    lines += ["License: " + " and ".join(["Expat"] + licences), "",
              "License: Expat"]
    lines += quoted(mit[mit.index(next(l for l in mit if l.startswith("Permission"))):])
    for licence in licences:
        lines += ["", f"License: {licence}"]
        for component in (c for c in components if c.debian_licence == licence):
            notice = component.notice
            if isinstance(notice, ExceptionOnly):
                lines += quoted([wrapped(f"{component.name}: {notice.exception} lets the program be "
                                         "passed on under any terms.")])
                lines += quoted(["", f"On Debian systems, the full text of the licence is in "
                                 f"/usr/share/common-licenses/{notice.common_licence}."])
            else:
                each = next(e for e in in_program if e.component == component)
                lines += quoted(notice_text(each))
    return "\n".join(lines) + "\n"


def spdx_licence(linked):
    licences = ["MIT"] + [each.component.licence for each in linked if each.in_program()]
    return " AND ".join(dict.fromkeys(licences)) + "\n"


def spdx_licences(expression):
    """A licence as CycloneDX gives it: one SPDX identifier by its id, which
    the schema checks; an expression as an expression."""
    if " " in expression:
        return [{"expression": expression}]
    return [{"license": {"id": expression}}]


def bill_of_materials(linked, version):
    components = []
    for each in linked:
        component = {
            "type": "library",
            "bom-ref": f"{each.component.name}, {each.origin.purl()}",
            "name": each.component.name,
            "version": each.version,
            "licenses": spdx_licences(each.component.licence),
            "purl": each.origin.purl(),
            "evidence": {"occurrences": [{"location": i.name()} for i in each.inputs]},
        }
        if not each.in_program():
            component["description"] = "loaded where the program runs: no part of this download"
        components.append(component)
    refs = [c["bom-ref"] for c in components]
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "version": 1,
        "metadata": {
            "component": {
                "type": "application",
                "bom-ref": "altsum",
                "name": "altsum",
                "version": version,
                "licenses": spdx_licences("MIT"),
            },
        },
        "components": components,
        "dependencies": [{"ref": "altsum", "dependsOn": refs}] + [{"ref": r, "dependsOn": []} for r in refs],
    }
    return json.dumps(bom, indent=2, ensure_ascii=False) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def main(format, map_path, build_dir, program, version, out_dir, *boms):
    if format not in ("text", "debian"):
        raise Failure(f"no such format: {format} (text or debian)")
    inputs = link_inputs(map_path)
    if not inputs:
        raise Failure(f"{map_path} lists no input of the link")
    linked = components_linked(inputs, os.path.abspath(build_dir))
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "licence"), spdx_licence(linked))
    if format == "text":
        write(os.path.join(out_dir, "NOTICE"), text_notice(linked, program, version))
    else:
        write(os.path.join(out_dir, "copyright"), debian_copyright(linked, program))
    for bom in boms:
        write(bom, bill_of_materials(linked, version))


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except Failure as failure:
        sys.exit(f"notice: {failure}")
