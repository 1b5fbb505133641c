#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Guards a release's provenance (packaging/provenance.py): that it is one
in-toto Statement (v1) with a SLSA Provenance (v1) predicate, each object
holding the fields that those formats define and no other, each
required one there; that its subjects are exactly what the release's
SHA256SUMS lists, with the same SHA-256; that the source it names is the
source archive that SHA256SUMS lists; that each Debian package that a
download's bill beside SHA256SUMS names as one of its parts is one of its
resolved dependencies, at the bill's version; and that its time is the
commit's.

    provenance_check.py PROVENANCE SHA256SUMS [--time EPOCH]

Prints what is wrong, and exits 1, where anything is.
"""
import argparse
import datetime
import json
import os
import re
import sys

STATEMENT = "https://in-toto.io/Statement/v1"
PREDICATE = "https://slsa.dev/provenance/v1"
# Each object's fields: those it must have, and those it may have.
FIELDS = {
    "statement": ({"_type", "subject", "predicateType", "predicate"}, set()),
    "predicate": ({"buildDefinition", "runDetails"}, set()),
    "buildDefinition": ({"buildType", "externalParameters"}, {"internalParameters", "resolvedDependencies"}),
    "runDetails": ({"builder"}, {"metadata", "byproducts"}),
    "builder": ({"id"}, {"version", "builderDependencies"}),
    "metadata": (set(), {"invocationId", "startedOn", "finishedOn"}),
    "resource": (set(), {"uri", "digest", "content", "name", "downloadLocation", "mediaType", "annotations"}),
}
# The hexadecimal digits of each digest that in-toto's digest set names.
DIGITS = {"sha256": 64, "sha512": 128, "sha1": 40, "gitCommit": 40}
URI = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:\S+")
TIME = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?Z")


def shape(what, value, where):
    """What is wrong with the object VALUE (at WHERE) for the fields of
    WHAT."""
    if not isinstance(value, dict):
        return [f"{where} is no object"]
    required, optional = FIELDS[what]
    problems = [f"{where} has no {field}" for field in sorted(required - set(value))]
    problems += [f"{where} has {field}, which {what} does not define" for field in sorted(set(value) - required - optional)]
    return problems


def resource_problems(resource, where, subject=False):
    problems = shape("resource", resource, where)
    if problems:
        return problems
    digest = resource.get("digest", {})
    if subject and not digest:
        problems.append(f"{where}, a subject, has no digest")
    elif not {"uri", "digest", "content"} & set(resource):
        problems.append(f"{where} has none of uri, digest and content")
    if not isinstance(digest, dict) or not all(isinstance(v, str) and re.fullmatch(r"[0-9a-f]+", v)
                                               for v in digest.values()):
        problems.append(f"{where}'s digest is not a map of lower-case hexadecimal values")
    else:
        problems += [f"{where}'s {algorithm} is {len(value)} digits long, not {DIGITS[algorithm]}"
                     for algorithm, value in sorted(digest.items())
                     if algorithm in DIGITS and len(value) != DIGITS[algorithm]]
    if "uri" in resource and not URI.fullmatch(str(resource["uri"])):
        problems.append(f"{where}'s uri {resource['uri']!r} is no URI")
    return problems


def statement_problems(statement):
    """What breaks the field lists of in-toto's Statement and SLSA's
    Provenance."""
    problems = shape("statement", statement, "the statement")
    if problems:
        return problems
    if statement["_type"] != STATEMENT:
        problems.append(f"its _type is {statement['_type']!r}, not {STATEMENT}")
    if statement["predicateType"] != PREDICATE:
        problems.append(f"its predicateType is {statement['predicateType']!r}, not {PREDICATE}")
    subjects = statement["subject"]
    if not isinstance(subjects, list) or not subjects:
        problems.append("it has no subject")
        subjects = []
    for n, subject in enumerate(subjects):
        problems += resource_problems(subject, f"subject {n}", subject=True)
    predicate = statement["predicate"]
    problems += shape("predicate", predicate, "the predicate")
    if problems:
        return problems
    definition, run = predicate["buildDefinition"], predicate["runDetails"]
    problems += shape("buildDefinition", definition, "buildDefinition")
    problems += shape("runDetails", run, "runDetails")
    if problems:
        return problems
    if not URI.fullmatch(str(definition["buildType"])):
        problems.append(f"its buildType {definition['buildType']!r} is no URI")
    for field in ("externalParameters", "internalParameters"):
        if not isinstance(definition.get(field, {}), dict):
            problems.append(f"its {field} is no object")
    for n, resource in enumerate(definition.get("resolvedDependencies", [])):
        problems += resource_problems(resource, f"resolvedDependencies {n}")
    problems += shape("builder", run["builder"], "the builder")
    if not problems and not URI.fullmatch(str(run["builder"]["id"])):
        problems.append(f"its builder's id {run['builder']['id']!r} is no URI")
    if "metadata" in run:
        problems += shape("metadata", run["metadata"], "runDetails.metadata")
        for field in ("startedOn", "finishedOn"):
            if field in run.get("metadata", {}) and not TIME.fullmatch(str(run["metadata"][field])):
                problems.append(f"its {field} {run['metadata'][field]!r} is no RFC 3339 time in UTC")
    return problems


def listed(sums):
    with open(sums, encoding="utf-8") as file:
        return [(line.split(maxsplit=1)[1].lstrip("*"), line.split()[0])
                for line in file.read().splitlines() if line]


def subject_problems(statement, sums):
    """The subjects are exactly SHA256SUMS's files, with its sums."""
    found = sorted((s.get("name"), s.get("digest", {}).get("sha256")) for s in statement.get("subject", []))
    expected = sorted(listed(sums))
    if found == expected:
        return []
    return [f"its subjects differ from {sums}: it lacks {sorted(set(expected) - set(found)) or 'nothing'}, "
            f"and has {sorted(set(found) - set(expected)) or 'nothing'} besides"]


def source_problems(statement, sums):
    """The source that it names is the source archive that SHA256SUMS
    lists, and a resolved dependency."""
    definition = statement.get("predicate", {}).get("buildDefinition", {})
    source = definition.get("externalParameters", {}).get("source", {})
    archive, digest = source.get("archive"), source.get("sha256")
    if dict(listed(sums)).get(archive) != digest or digest is None:
        return [f"its source {archive} {digest} is not the source archive that {sums} lists"]
    if not re.fullmatch(r"[0-9a-f]{40}", str(source.get("commit"))):
        return [f"its source names no commit: {source.get('commit')!r}"]
    resolved = [(d.get("name"), d.get("digest")) for d in definition.get("resolvedDependencies", [])]
    if (archive, {"sha256": digest}) not in resolved:
        return [f"its resolved dependencies do not name the source archive {archive}"]
    return []


def parts_problems(statement, sums):
    """Each Debian package that the bill of a file of SHA256SUMS (its
    <file>.cdx.json, beside it) names as a part, by its purl, is a
    resolved dependency: the build read it."""
    definition = statement.get("predicate", {}).get("buildDefinition", {})
    resolved = {d.get("uri") for d in definition.get("resolvedDependencies", [])}
    unresolved = {}
    for name, _ in listed(sums):
        bill = os.path.join(os.path.dirname(sums), f"{name}.cdx.json")
        if not os.path.isfile(bill):
            continue
        with open(bill, encoding="utf-8") as file:
            parts = json.load(file).get("components", [])
        for purl in (part.get("purl", "") for part in parts):
            if purl.startswith("pkg:deb/") and purl not in resolved:
                unresolved.setdefault(purl, name)
    return [f"its resolved dependencies do not name {purl}, a part of {name} by its bill"
            for purl, name in sorted(unresolved.items())]


def time_problems(statement, epoch):
    expected = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    metadata = statement.get("predicate", {}).get("runDetails", {}).get("metadata", {})
    found = [metadata.get("startedOn"), metadata.get("finishedOn")]
    return [] if found == [expected, expected] else [f"its times are {found}, not the commit's {expected}"]


def problems(path, sums, time=None):
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    if len(lines) != 1:
        return [f"{path} holds {len(lines)} lines, not one statement"]
    try:
        statement = json.loads(lines[0])
    except json.JSONDecodeError as error:
        return [f"{path} is not JSON: {error}"]
    found = statement_problems(statement)
    if found:
        return found
    found = subject_problems(statement, sums) + source_problems(statement, sums) + parts_problems(statement, sums)
    if time is not None:
        found += time_problems(statement, time)
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("provenance")
    parser.add_argument("sums")
    parser.add_argument("--time")
    given = parser.parse_args(argv)
    found = problems(given.provenance, given.sums, given.time)
    for problem in found:
        print(f"provenance-check: {given.provenance}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
