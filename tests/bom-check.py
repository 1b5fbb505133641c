#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks a download's bill of materials: that it is valid CycloneDX 1.6, by
CycloneDX's own JSON schemas (tests/cyclonedx, read from there alone, never
fetched), and that it names the same components, at the same versions, as
the download's notice; and, given the link map of the download's program,
that what it says each component's files gave the link is what the map took
of those files.

    bom-check.py BOM NOTICE [--map MAP --program PROGRAM [--built DIR]]

NOTICE is a NOTICE or a .deb's copyright file, whose "Components" part names
each component as "NAME VERSION" on a line of its own, with its details
indented below it. The check of the map starts from the components' files,
not from the map: those of the Debian package of each component's purl, or,
for one built from Debian's source here, those in DIR. Prints what is wrong,
and exits 1, where anything is.
"""
import argparse
import json
import os
import re
import subprocess
import sys
from urllib.parse import parse_qs, urlparse

import jsonschema

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cyclonedx")


def schema_errors(bom):
    """Each way that BOM breaks CycloneDX 1.6's schema. The schemas refer to
    each other by their $id, which the store answers offline."""
    store = {}
    for name in ("bom-1.6.schema.json", "spdx.schema.json", "jsf-0.82.schema.json"):
        with open(os.path.join(SCHEMAS, name), encoding="utf-8") as file:
            schema = json.load(file)
        store[schema["$id"]] = schema
    schema = store["http://cyclonedx.org/schema/bom-1.6.schema.json"]
    resolver = jsonschema.RefResolver.from_schema(schema, store=store)
    validator = jsonschema.Draft7Validator(schema, resolver=resolver)
    return [f"{'/'.join(map(str, error.absolute_path)) or '(the document)'}: {error.message}"
            for error in validator.iter_errors(bom)]


def notice_components(path):
    """The "NAME VERSION" lines of the notice's Components part. A .deb's
    copyright file gives that part in its first paragraph's Comment, each
    line quoted by a blank."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    if lines and lines[0].startswith("Format:"):
        comment = next(n for n, line in enumerate(lines) if line.startswith("Comment:"))
        end = lines.index("", comment)
        lines = [lines[comment][len("Comment: "):]] + [
            "" if line == " ." else line[1:] for line in lines[comment + 1:end]]
    if "Components" not in lines:
        return None
    start = lines.index("Components") + 1
    end = lines.index("Notices") if "Notices" in lines else len(lines)
    return [line for line in lines[start:end] if line and not line[0].isspace()]


def package_files(purl, built):
    """The object files, archives and shared libraries of the package that
    PURL names (pkg:deb/debian/NAME@VERSION?arch=ARCH), as dpkg lists them,
    once it has checked that the package is installed at that version; for
    Debian's source built here (arch=source), those in the folder BUILT."""
    parsed = urlparse(purl)
    name, version = parsed.path.split("/")[-1].split("@")
    architecture = parse_qs(parsed.query)["arch"][0]
    if architecture == "source":
        if not built:
            raise ValueError(f"{purl} was built here: give its folder (--built)")
        files = [os.path.join(root, f) for root, _, names in os.walk(built) for f in names]
    else:
        package = name if architecture == "all" else f"{name}:{architecture}"
        installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                   capture_output=True, text=True).stdout
        if installed != version:
            raise ValueError(f"{purl}: this machine has {package} {installed or '(none)'}")
        files = subprocess.run(["dpkg", "-L", package], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    return [f for f in files if re.search(r"\.(o|a|so(\.[0-9]+)*)$", f) and os.path.isfile(f)]


def map_inputs(link_map):
    """The files that the map names, each with its path resolved: the
    members it names, as (ARCHIVE, MEMBER), and the files it loads."""
    members = {(os.path.realpath(a), m) for a, m in re.findall(r"(/\S+\.a)\(([^)\s]+)\)", link_map)}
    loaded = {os.path.realpath(p) for p in re.findall(r"^LOAD (/\S+)$", link_map, re.MULTILINE)}
    return members, loaded


def taken_from(files, link_map, needed):
    """What the link took of FILES, as the bill of materials names it:
    "ARCHIVE(MEMBER)" for each member that the map names, "OBJECT" for each
    object file that it loads, and each shared library that the program
    needs."""
    members, loaded = map_inputs(link_map)
    taken = set()
    for path in files:
        base = os.path.basename(path)
        real = os.path.realpath(path)
        if base.endswith(".a"):
            taken |= {f"{base}({m})" for a, m in members if a == real}
        elif base.endswith(".o"):
            if real in loaded:
                taken.add(base)
        elif base in needed:
            taken.add(base)
    return taken


def link_problems(bom, map_path, program, built):
    with open(map_path, encoding="utf-8", errors="replace") as file:
        link_map = file.read()
    dynamic = subprocess.run(["readelf", "-dW", program], capture_output=True, text=True).stdout
    needed = set(re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic))
    named = {}
    for component in bom.get("components", []):
        locations = {o["location"] for o in component.get("evidence", {}).get("occurrences", [])}
        named.setdefault(component["purl"], set()).update(locations)
    problems = []
    for purl, locations in named.items():
        try:
            taken = taken_from(package_files(purl, built), link_map, needed)
        except ValueError as error:
            problems.append(str(error))
            continue
        if taken != locations:
            problems.append(f"of {purl}, the link took {sorted(taken - locations)} that it does not "
                            f"name, and it names {sorted(locations - taken)} that the link did not take")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bom")
    parser.add_argument("notice")
    parser.add_argument("--map")
    parser.add_argument("--program")
    parser.add_argument("--built")
    arguments = parser.parse_args()
    with open(arguments.bom, encoding="utf-8") as file:
        bom = json.load(file)
    problems = schema_errors(bom)
    if not problems:
        in_bom = sorted(f"{c['name']} {c['version']}" for c in bom.get("components", []))
        in_notice = notice_components(arguments.notice)
        if in_notice is None:
            problems.append(f"{arguments.notice} has no Components part")
        elif in_bom != sorted(in_notice):
            problems.append(f"it names {in_bom}, the notice {arguments.notice} {sorted(in_notice)}")
        if arguments.map:
            problems += link_problems(bom, arguments.map, arguments.program, arguments.built)
    for problem in problems:
        print(f"bom-check: {arguments.bom}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
