#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards a download's bill of materials: that it is valid CycloneDX 1.6, by
CycloneDX's own JSON schemas (tests/cyclonedx, read from there alone, never
fetched); that it holds what BSI TR-03183-2 and the NTIA's minimum elements
ask (a serial number that its content gives, a timestamp, its creator with
an address, its tool; for altsum and each part its creator with an
address, supplier, version and licence as concluded, and BSI's properties,
each as often as BSI's taxonomy says; a purl for altsum, the download that
it describes and the source archive that it is built from, each with its
SHA-256 and SHA-512; its dependencies, stated
complete; the known faults of its parts that it is not affected by); that
it names the same components, at the same versions, as the download's
notice; and, from their homes outside the build, that each field says what
its source says: the download and the source archive beside the bill, the
files that the link read, each part's copyright file (its creator) and the
link map.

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
release's, which must give the described download and the source archive
the bill's SHA-256, and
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

# python3-debian's readers of Debian's records (debian.deb822,
# debian.copyright), and jsonschema, are imported by the checks that use
# them, so that a machine without them can still say so.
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
    copyright file gives that part in its first paragraph's Comment."""
    from debian.copyright import parse_multiline_as_lines
    from debian.deb822 import Deb822
    with open(path, encoding="utf-8") as file:
        text = file.read()
    lines = text.splitlines()
    if text.startswith("Format:"):
        header = next(Deb822.iter_paragraphs(text.splitlines(keepends=True)))
        lines = parse_multiline_as_lines(header.get("Comment", ""))
    if "Components" not in lines:
        return None
    start = lines.index("Components") + 1
    end = lines.index("Notices") if "Notices" in lines else len(lines)
    return [line for line in lines[start:end] if line and not line[0].isspace()]


def notice_problems(bom, notice):
    in_bom = sorted(f"{c.get('name')} {c.get('version', '')}".strip() for c in bom.get("components", []))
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


def altsums_reference(bom, kind):
    references = bom.get("metadata", {}).get("component", {}).get("externalReferences", [])
    return next((r for r in references if r.get("type") == kind), None)


def described_download(bom):
    """The download that the bill describes: its distribution reference."""
    return altsums_reference(bom, "distribution")


def source_archive(bom):
    """The source archive that altsum's download is built from: its
    source-distribution reference."""
    return altsums_reference(bom, "source-distribution")


# BSI's properties of a component: each that must be there exactly once,
# with the values it may have; and the file's name, at most once.
BSI_FLAGS = {"bsi:component:executable": ("executable", "non-executable"),
             "bsi:component:archive": ("archive", "no archive"),
             "bsi:component:structured": ("structured", "unstructured")}
BSI_FILENAME = "bsi:component:filename"


def every_component(bom):
    """altsum, each part and each file nested in either, with the path of
    each in the bill."""
    def walk(component, where):
        yield where, component
        for n, nested in enumerate(component.get("components", [])):
            yield from walk(nested, f"{where}/components/{n}")
    altsum = bom.get("metadata", {}).get("component")
    if altsum is not None:
        yield from walk(altsum, "metadata/component")
    for n, part in enumerate(bom.get("components", [])):
        yield from walk(part, f"components/{n}")


def property_values(component, name):
    return [p.get("value") for p in component.get("properties", []) if p.get("name") == name]


def bsi_problems(bom):
    """Each component has each of BSI's flags exactly once, with a value
    that the taxonomy names, and the file's name at most once."""
    problems = []
    for where, component in every_component(bom):
        for name, values in BSI_FLAGS.items():
            found = property_values(component, name)
            if len(found) != 1:
                problems.append(f"{where} ({component.get('name')}) has {len(found)} {name}, not one")
            elif found[0] not in values:
                problems.append(f"{where} ({component.get('name')}) has {name} {found[0]!r}, not one of {values}")
        if len(property_values(component, BSI_FILENAME)) > 1:
            problems.append(f"{where} ({component.get('name')}) has more than one {BSI_FILENAME}")
    return problems


def has_address(entity):
    return bool(entity.get("url")) or any(c.get("email") for c in entity.get("contact", []))


def creator_problems(bom):
    """The bill's creator and each component's creator (its manufacturer)
    have an email address or a URL."""
    problems = []
    if not has_address(bom.get("metadata", {}).get("manufacturer", {})):
        problems.append("it names no creator of the bill with an email address or a URL (metadata.manufacturer)")
    parts = [("metadata/component", bom.get("metadata", {}).get("component", {}))]
    parts += [(f"components/{n}", c) for n, c in enumerate(bom.get("components", []))]
    for where, component in parts:
        if not has_address(component.get("manufacturer", {})):
            problems.append(f"{where} ({component.get('name')}) names no creator with an email address or a URL")
    return problems


def composition_problems(bom):
    """Every component's dependencies are listed, and a composition states
    them complete."""
    refs = [c.get("bom-ref") for _, c in every_component(bom)]
    listed = {d.get("ref") for d in bom.get("dependencies", [])}
    complete = {r for c in bom.get("compositions", []) if c.get("aggregate") == "complete"
                for r in c.get("dependencies", [])}
    problems = [f"it lists no dependencies of {r}" for r in refs if r not in listed]
    unstated = [r for r in refs if r not in complete]
    if unstated:
        problems.append(f"no composition states the dependencies of {', '.join(unstated)} complete")
    return problems


def licence_problems(bom):
    """Each part's licence is acknowledged as concluded; a declared one
    beside it is another."""
    problems = []
    for part in bom.get("components", []):
        entries = [e.get("license", e) for e in part.get("licenses", [])]
        named = {e.get("acknowledgement"): e.get("id") or e.get("name") or e.get("expression") for e in entries}
        if "concluded" not in named:
            problems.append(f"it gives no licence of {part.get('name')} as concluded")
        elif named.get("declared") == named["concluded"]:
            problems.append(f"it declares {part.get('name')}'s concluded licence once more as declared")
    return problems


def field_problems(bom):
    """What the bill must hold whatever it describes. The checks against
    a field's source pass over a field that is missing, which this says."""
    problems = bsi_problems(bom) + creator_problems(bom) + composition_problems(bom) + licence_problems(bom)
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
    if not hash_of(the_program(bom), "SHA-512"):
        problems.append("it gives no SHA-512 of the program")
    download = described_download(bom)
    if download is None or not hash_of(download, "SHA-256") or not hash_of(download, "SHA-512"):
        problems.append("it names no download that it describes, with its SHA-256 and SHA-512")
    source = source_archive(bom)
    if source is None or not hash_of(source, "SHA-256") or not hash_of(source, "SHA-512"):
        problems.append("it names no source archive of altsum (source-distribution), with its SHA-256 and "
                        "SHA-512")
    for part in bom.get("components", []):
        name = part.get("name")
        if not part.get("supplier", {}).get("name"):
            problems.append(f"it names no supplier of {name}")
        if "purl" not in part:
            # A library of the system where the program runs, which no
            # Debian package holds: only loaded there.
            if part.get("description") != "loaded where the program runs: no part of this download":
                problems.append(f"{name} has no purl, and is not one that the program loads where it runs")
            continue
        if not hash_of(part, "SHA-256"):
            problems.append(f"it gives no SHA-256 of {name}")
        if not part.get("version"):
            problems.append(f"it gives no version of {name}")
    return problems


def the_program(bom):
    """The program, the file that altsum's component holds."""
    return next(iter(bom.get("metadata", {}).get("component", {}).get("components", [])), {})


def sha(algorithm, path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, algorithm).hexdigest()


def program_problems(bom, program):
    given = hash_of(the_program(bom), "SHA-512")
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
    return (download_problems(bom, os.path.join(os.path.dirname(bom_path), name))
            + source_problems(bom, os.path.dirname(bom_path), listed))


def source_problems(bom, folder, listed):
    """The source archive that the bill names is another file of the
    release than the download, at the SHA-256 that SHA256SUMS (LISTED)
    gives it, and the SHA-512 of the file in FOLDER, where it is there."""
    source = source_archive(bom)
    if source is None:
        return []
    name = source.get("url")
    if name == described_download(bom).get("url") or name not in listed:
        return [f"it names the source archive {name}, which is not another file that SHA256SUMS lists"]
    problems = []
    if listed[name] != hash_of(source, "SHA-256"):
        problems.append(f"it gives the source archive {name} the SHA-256 {hash_of(source, 'SHA-256')}, "
                        f"SHA256SUMS {listed[name]}")
    path = os.path.join(folder, name)
    given = hash_of(source, "SHA-512")
    if given is not None and os.path.isfile(path) and given != sha("sha512", path):
        problems.append(f"it gives the source archive {name} the SHA-512 {given}, but {path} has "
                        f"{sha('sha512', path)}")
    return problems


def download_problems(bom, path):
    """The described download, the file PATH, has the SHA-512 that the bill
    gives it, and its name is the one that BSI's filename gives altsum."""
    problems = []
    given = hash_of(described_download(bom) or {}, "SHA-512")
    if given is not None and os.path.isfile(path) and given != sha("sha512", path):
        problems.append(f"it gives {os.path.basename(path)} the SHA-512 {given}, but {path} has "
                        f"{sha('sha512', path)}")
    names = property_values(bom.get("metadata", {}).get("component", {}), BSI_FILENAME)
    if names != [os.path.basename(path)]:
        problems.append(f"it gives altsum the {BSI_FILENAME} {names}, not its download's name "
                        f"{os.path.basename(path)}")
    return problems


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
    from debian.deb822 import Deb822
    name, version, architecture = parsed_purl(purl)
    package = name if architecture == "all" else f"{name}:{architecture}"
    form = ("Version: ${Version}\nMaintainer: ${Maintainer}\nSource: ${source:Package}\n"
            "Source-Version: ${source:Version}\nBuilt-Using: ${Built-Using}\n")
    found = Deb822(dpkg("dpkg-query", "--show", f"--showformat={form}", package).splitlines(keepends=True))
    if found.get("Version") != version:
        raise Problem(f"{purl}: this machine has {package} {found.get('Version') or '(none)'}")
    return package, found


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
    from debian.deb822 import Deb822, Packages, PkgRelation, Sources
    purl = part.get("purl", "")
    name, version, architecture = parsed_purl(purl)
    properties = {p.get("name"): p.get("value") for p in part.get("properties", [])}
    if architecture == "source":
        shown = apt_cache("showsrc", "--only-source", name)
        record = next((r for r in Sources.iter_paragraphs(shown, use_apt_pkg=False)
                       if r.get("Version") == version), None)
        if record is None:
            return [f"{purl}: apt has no record of Debian's source {name} {version}"]
        maintainer = record["Maintainer"]
        digest = next((file["sha256"] for file in record.get("Checksums-Sha256", [])
                       if file["name"].endswith(".dsc")), None)
        versions = {version: name}
    else:
        package, record = installed(purl)
        maintainer = record["Maintainer"]
        shown = apt_cache("show", f"{package}={version}")
        digest = next((r.get("SHA256") for r in Packages.iter_paragraphs(shown, use_apt_pkg=False)
                       if r.get("Version") == version), None)
        versions = {record["Source-Version"]: record["Source"]}
        if record["Built-Using"]:
            for alternatives in PkgRelation.parse_relations(record["Built-Using"]):
                for used in alternatives:
                    if used["version"]:
                        versions.setdefault(used["version"][1], used["name"])
    problems = []
    if architecture != "source":
        copyright = f"/usr/share/doc/{name}/copyright"
        urls = part.get("manufacturer", {}).get("url", [])
        with open(copyright, encoding="utf-8", errors="replace") as file:
            text = file.read()
        if not urls or not all(url in text for url in urls):
            problems.append(f"of {purl}, it gives the creator's address {urls}, which {copyright} does not give")
        # Where the file is in Debian's machine-readable format, its
        # Upstream-Name names who made the part (else the part's own name).
        header = next(iter(Deb822.iter_paragraphs(text)), {}) if text.startswith("Format:") else None
        creator = part.get("manufacturer", {}).get("name")
        if header is not None and creator != header.get("Upstream-Name", part.get("name")):
            problems.append(f"of {purl}, it names the creator {creator!r}, {copyright} "
                            f"{header.get('Upstream-Name', part.get('name'))!r}")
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


def file_problems(part):
    """Each file of the part: its BSI properties are those of its kind (an
    archive is structured), and where it is part of the download, the
    SHA-512 of the file that the link read, named by its path, is its."""
    problems = []
    for nested in part.get("components", []):
        name = nested.get("name", "")
        archive = "archive" if name.endswith(".a") else "no archive"
        if property_values(nested, "bsi:component:archive") not in ([archive], []):
            problems.append(f"of {part.get('name')}, it says that {name} is "
                            f"{property_values(nested, 'bsi:component:archive')}, not {archive!r}")
        if property_values(nested, BSI_FILENAME) not in ([name], []):
            problems.append(f"of {part.get('name')}, it gives {name} the {BSI_FILENAME} "
                            f"{property_values(nested, BSI_FILENAME)}")
        for reference in nested.get("externalReferences", []):
            path = reference.get("url", "")
            given = hash_of(reference, "SHA-512")
            if reference.get("type") != "distribution":
                continue
            if os.path.basename(path) != name or not os.path.isfile(path):
                problems.append(f"of {part.get('name')}, it names {path} as {name}, which is no such file")
            elif given != sha("sha512", path):
                problems.append(f"of {part.get('name')}, it gives {path} the SHA-512 {given}, the file has "
                                f"{sha('sha512', path)}")
    return problems


def vulnerability_problems(bom, link_map):
    """A part that the bill says the program is not affected by a fault of,
    for the fault's code is not in it: the link took none of the inputs
    that hold the code."""
    import fnmatch
    members, loaded = map_inputs(link_map)
    inputs = [f"{a}({m})" for a, m in members] + sorted(loaded)
    problems = []
    for statement in bom.get("vulnerabilities", []):
        if statement.get("analysis", {}).get("justification") != "code_not_present":
            continue
        absent = [p.get("value") for p in statement.get("properties", []) if p.get("name") == "altsum:absent-input"]
        if not absent:
            problems.append(f"its statement on {statement.get('id')} names no input whose code is absent")
        taken = sorted({i for i in inputs for pattern in absent if fnmatch.fnmatchcase(i, pattern)})
        if taken:
            problems.append(f"it says that the program is not affected by {statement.get('id')}, whose code "
                            f"is not in it, but the link took {', '.join(taken)}")
    return problems


def imports_of(program):
    """The shared libraries that a program needs where it runs: an ELF
    program's NEEDED, a Windows program's imported DLLs."""
    dynamic = subprocess.run(["readelf", "-dW", program], capture_output=True, text=True).stdout
    needed = set(re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic))
    with open(program, "rb") as file:
        if file.read(2) == b"MZ":
            headers = subprocess.run(["objdump", "-p", program], capture_output=True, text=True).stdout
            needed |= set(re.findall(r"^\s*DLL Name: (\S+)$", headers, re.MULTILINE))
    return needed


def link_problems(bom, map_path, program, built):
    """What each part's files gave the link, as the map says, is what the
    bill names, with each library that the program imports; and each
    part's fields are its package's."""
    with open(map_path, encoding="utf-8", errors="replace") as file:
        link_map = file.read()
    needed = imports_of(program)
    named = {}
    problems = vulnerability_problems(bom, link_map)
    for component in bom.get("components", []):
        problems += file_problems(component)
        if "purl" not in component:
            locations = [o.get("location") for o in component.get("evidence", {}).get("occurrences", [])]
            missing = [location for location in locations if location not in needed]
            if missing:
                problems.append(f"it names {', '.join(missing)}, which {program} does not import")
            continue
        locations = {o["location"] for o in component.get("evidence", {}).get("occurrences", [])}
        named.setdefault(component["purl"], set()).update(locations)
        try:
            problems += part_problems(component)
        except Problem as problem:
            problems.append(str(problem))
    located = {o.get("location") for c in bom.get("components", []) for o in c.get("evidence", {}).get("occurrences", [])}
    unnamed = sorted(needed - located)
    if unnamed:
        problems.append(f"it does not name {', '.join(unnamed)}, which {program} imports")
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
