#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards a download's bill of materials: that it is valid CycloneDX 1.6, by
CycloneDX's own JSON schemas (tests/cyclonedx, read from there alone, never
fetched); that it holds what BSI TR-03183-2 and the NTIA's minimum elements
ask (a serial number that its content gives, a timestamp, its authors and
tool, a supplier, version and hash for altsum and for each part, a purl for
altsum, the download that it describes with its SHA-256); that it names the
same components, at the same versions, as the download's notice; and, from
their homes outside the build, that each field says what its source says.

    bom_check.py BOM NOTICE [--map MAP --program PROGRAM [--built DIR]]
                 [--sums SHA256SUMS] [--time EPOCH]

NOTICE is a NOTICE or a .deb's copyright file, whose "Components" part names
each component as "NAME VERSION" on a line of its own, with its details
indented below it. PROGRAM is the program as the download holds it, whose
SHA-512 the bill gives. The check of the map starts from the components'
files, not from the map: those of the Debian package of each component's
purl, installed at the purl's version, or, for one built from Debian's
source here, those in DIR; each part's supplier, hash and versions are
checked against dpkg's and apt's records of its package. SHA256SUMS is the
release's, which must give the described download the bill's SHA-256, and
EPOCH the commit's time (SOURCE_DATE_EPOCH), the bill's timestamp. Prints
what is wrong, and exits 1, where anything is.

Each check is a function that returns what it found wrong, one line each:
the packaging check calls them, or the whole (problems), directly.
"""
import argparse
import datetime
import functools
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid
from urllib.parse import parse_qs, urlparse

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cyclonedx")
# The namespace of the bills' serial numbers (UUIDs of version 5, RFC 9562),
# as packaging/notice.py gives them.
BILL_NAMESPACE = uuid.uuid5(uuid.NAMESPACE_URL, "urn:altsum:bill-of-materials")


class Problem(Exception):
    pass


def schema_errors(bom):
    """Each way that BOM breaks CycloneDX 1.6's schema. The schemas refer to
    each other by their $id, which the store answers offline."""
    import jsonschema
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


def notice_problems(bom, notice):
    in_bom = sorted(f"{c.get('name')} {c.get('version')}" for c in bom.get("components", []))
    in_notice = notice_components(notice)
    if in_notice is None:
        return [f"{notice} has no Components part"]
    if in_bom != sorted(in_notice):
        return [f"it names {in_bom}, the notice {notice} {sorted(in_notice)}"]
    return []


def hash_of(entry, algorithm):
    return next((h.get("content") for h in entry.get("hashes", []) if h.get("alg") == algorithm), None)


def serial_number(bom):
    content = {key: value for key, value in bom.items() if key != "serialNumber"}
    canonical = json.dumps(content, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return f"urn:uuid:{uuid.uuid5(BILL_NAMESPACE, canonical)}"


def described_download(bom):
    """The download that the bill describes: its distribution reference."""
    references = bom.get("metadata", {}).get("component", {}).get("externalReferences", [])
    return next((r for r in references if r.get("type") == "distribution"), None)


def field_problems(bom):
    """What the bill must hold whatever it describes. The checks against
    a field's source pass over a field that is missing, which this says."""
    problems = []
    metadata = bom.get("metadata", {})
    altsum = metadata.get("component", {})
    if bom.get("serialNumber") != serial_number(bom):
        problems.append(f"its serialNumber is {bom.get('serialNumber')}, not {serial_number(bom)}, "
                        "which its content gives")
    for field in ("timestamp", "authors", "tools"):
        if not metadata.get(field):
            problems.append(f"it has no metadata.{field}")
    if not altsum.get("supplier", {}).get("name"):
        problems.append("it names no supplier of altsum")
    purl = urlparse(altsum.get("purl", ""))
    if purl.scheme != "pkg" or purl.path.split("/")[-1] != f"{altsum.get('name')}@{altsum.get('version')}":
        problems.append(f"altsum's purl {altsum.get('purl')!r} does not name "
                        f"{altsum.get('name')}@{altsum.get('version')}")
    if not hash_of(altsum, "SHA-512"):
        problems.append("it gives no SHA-512 of the program")
    download = described_download(bom)
    if download is None or not hash_of(download, "SHA-256"):
        problems.append("it names no download that it describes, with its SHA-256")
    for part in bom.get("components", []):
        name = part.get("name")
        if not part.get("supplier", {}).get("name"):
            problems.append(f"it names no supplier of {name}")
        if not hash_of(part, "SHA-256"):
            problems.append(f"it gives no SHA-256 of {name}")
        if not part.get("version"):
            problems.append(f"it gives no version of {name}")
    return problems


def sha(algorithm, path):
    digest = hashlib.new(algorithm)
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def program_problems(bom, program):
    given = hash_of(bom.get("metadata", {}).get("component", {}), "SHA-512")
    found = sha("sha512", program)
    return [] if given in (found, None) else [f"it gives altsum the SHA-512 {given}, but {program} has {found}"]


def time_problems(bom, epoch):
    expected = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    expected = expected.strftime("%Y-%m-%dT%H:%M:%SZ")
    given = bom.get("metadata", {}).get("timestamp")
    return [] if given in (expected, None) else [f"its timestamp is {given}, not the commit's {expected}"]


def sums_problems(bom, bom_path, sums):
    """The download that the bill describes is the one beside it, at the
    SHA-256 that the release's SHA256SUMS gives it."""
    download = described_download(bom)
    if download is None:
        return []
    name = download.get("url")
    if os.path.basename(bom_path) != f"{name}.cdx.json":
        return [f"it describes {name}, not the download whose bill it is by its name"]
    with open(sums, encoding="utf-8") as file:
        listed = dict(reversed(line.split(maxsplit=1)) for line in file.read().splitlines() if line)
    listed = {path.lstrip("*"): digest for path, digest in listed.items()}
    if name not in listed:
        return [f"{sums} does not list {name}, the download that it describes"]
    if listed[name] != hash_of(download, "SHA-256"):
        return [f"it gives {name} the SHA-256 {hash_of(download, 'SHA-256')}, {sums} {listed[name]}"]
    return []


def records(text):
    """apt's records, each as its fields (continuation lines joined)."""
    for block in text.split("\n\n"):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        if fields:
            yield fields


@functools.lru_cache(maxsize=None)
def apt_cache(*arguments):
    """apt-cache's answer, from a cache of apt's lists kept beside the one
    that the notice step keeps (packaging/notice.py), which Debian's
    container images otherwise make anew at every call. Within one check
    the records stay as they are: each is asked once."""
    cache = os.environ.get("ALTSUM_APT_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "altsum", "apt")
    os.makedirs(cache, exist_ok=True)
    return subprocess.run(["apt-cache", "-o", f"Dir::Cache::pkgcache={cache}/pkgcache.bin",
                           "-o", f"Dir::Cache::srcpkgcache={cache}/srcpkgcache.bin", *arguments],
                          capture_output=True, text=True).stdout


def parsed_purl(purl):
    parsed = urlparse(purl)
    name, version = parsed.path.split("/")[-1].split("@")
    return name, version, parse_qs(parsed.query)["arch"][0]


def installed(purl):
    """dpkg's record of the package that PURL names, which must be
    installed at the purl's version."""
    name, version, architecture = parsed_purl(purl)
    package = name if architecture == "all" else f"{name}:{architecture}"
    found = dpkg("dpkg-query", "-W",
                 "-f=${Version}\t${Maintainer}\t${source:Package}\t${source:Version}\t${Built-Using}",
                 package).split("\t")
    if found[0] != version:
        raise Problem(f"{purl}: this machine has {package} {found[0] or '(none)'}")
    return package, dict(zip(("version", "maintainer", "source", "source_version", "built_using"), found))


@functools.lru_cache(maxsize=None)
def dpkg(*command):
    """What dpkg says, asked once within a check."""
    return subprocess.run(command, capture_output=True, text=True).stdout


def contact_of(maintainer):
    found = re.fullmatch(r"\s*(.*?)\s*<([^>]+)>\s*", maintainer)
    return {"name": found.group(1), "email": found.group(2)} if found else {"name": maintainer}


def part_problems(part):
    """A part's supplier, hash and versions, each against dpkg's or apt's
    record of the package (or source) that its purl names."""
    purl = part.get("purl", "")
    name, version, architecture = parsed_purl(purl)
    properties = {p.get("name"): p.get("value") for p in part.get("properties", [])}
    if architecture == "source":
        shown = apt_cache("showsrc", "--only-source", name)
        record = next((r for r in records(shown) if r.get("Version") == version), None)
        if record is None:
            return [f"{purl}: apt has no record of Debian's source {name} {version}"]
        maintainer = record["Maintainer"]
        digest = next((line.split()[0] for line in record.get("Checksums-Sha256", "").splitlines()
                       if line.endswith(".dsc")), None)
        versions = {version: name}
    else:
        package, record = installed(purl)
        maintainer = record["maintainer"]
        shown = apt_cache("show", f"{package}={version}")
        digest = next((r.get("SHA256") for r in records(shown) if r.get("Version") == version), None)
        versions = {record["source_version"]: record["source"]}
        for used in filter(None, (u.strip() for u in record["built_using"].split(","))):
            source, _, used_version = used.partition(" (= ")
            versions.setdefault(used_version.rstrip(")"), source)
    problems = []
    contacts = part.get("supplier", {}).get("contact", [])
    if "supplier" in part and contacts != [contact_of(maintainer)]:
        problems.append(f"of {purl}, it names the supplier's contact {contacts}, its maintainer is "
                        f"{maintainer}")
    if hash_of(part, "SHA-256") not in (digest, None):
        problems.append(f"of {purl}, it gives the SHA-256 {hash_of(part, 'SHA-256')}, Debian's archive "
                        f"{digest}")
    given = part.get("version")
    if given not in versions:
        problems.append(f"of {purl}, it gives the version {given}, which is none of its sources' "
                        f"({', '.join(f'{s} {v}' for v, s in versions.items())})")
    elif given != version:
        expected = {"altsum:source-version": f"{versions[given]} {given}",
                    "altsum:package-version": f"{name} {version}"}
        for key, value in expected.items():
            if properties.get(key) != value:
                problems.append(f"of {purl}, at {given}, its {key} is {properties.get(key)!r}, not "
                                f"{value!r}")
    return problems


def package_files(purl, built):
    """The object files, archives and shared libraries of the package that
    PURL names (pkg:deb/debian/NAME@VERSION?arch=ARCH), as dpkg lists them,
    once it has checked that the package is installed at that version; for
    Debian's source built here (arch=source), those in the folder BUILT."""
    _, _, architecture = parsed_purl(purl)
    if architecture == "source":
        if not built:
            raise Problem(f"{purl} was built here: give its folder (--built)")
        files = [os.path.join(root, f) for root, _, names in os.walk(built) for f in names]
    else:
        package, _ = installed(purl)
        files = dpkg("dpkg", "-L", package).splitlines()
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
    """What each part's files gave the link, as the map says, is what the
    bill names; and each part's fields are its package's."""
    with open(map_path, encoding="utf-8", errors="replace") as file:
        link_map = file.read()
    dynamic = subprocess.run(["readelf", "-dW", program], capture_output=True, text=True).stdout
    needed = set(re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic))
    named = {}
    problems = []
    for component in bom.get("components", []):
        locations = {o["location"] for o in component.get("evidence", {}).get("occurrences", [])}
        named.setdefault(component["purl"], set()).update(locations)
        try:
            problems += part_problems(component)
        except Problem as problem:
            problems.append(str(problem))
    for purl, locations in named.items():
        try:
            taken = taken_from(package_files(purl, built), link_map, needed)
        except Problem as problem:
            problems.append(str(problem))
            continue
        if taken != locations:
            problems.append(f"of {purl}, the link took {sorted(taken - locations)} that it does not "
                            f"name, and it names {sorted(locations - taken)} that the link did not take")
    return list(dict.fromkeys(problems))


def problems(bom_path, notice, link_map=None, program=None, built=None, sums=None, time=None):
    """Everything that is wrong with the bill BOM_PATH; the checks that need
    a source run only where it is given."""
    with open(bom_path, encoding="utf-8") as file:
        bom = json.load(file)
    found = schema_errors(bom)
    if found:
        return found
    found = field_problems(bom) + notice_problems(bom, notice)
    if program:
        found += program_problems(bom, program)
    if link_map:
        found += link_problems(bom, link_map, program, built)
    if sums:
        found += sums_problems(bom, bom_path, sums)
    if time is not None:
        found += time_problems(bom, time)
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bom")
    parser.add_argument("notice")
    parser.add_argument("--map")
    parser.add_argument("--program")
    parser.add_argument("--built")
    parser.add_argument("--sums")
    parser.add_argument("--time")
    given = parser.parse_args(argv)
    if given.map and not given.program:
        parser.error("--map needs --program")
    found = problems(given.bom, given.notice, given.map, given.program, given.built, given.sums, given.time)
    for problem in found:
        print(f"bom-check: {given.bom}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
