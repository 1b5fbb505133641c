#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Writes the provenance of a release: how it was built, from what, as an
in-toto Statement (v1) whose predicate is SLSA's Provenance (v1), one JSON
object on one line, unsigned.

    provenance.py DIST SOURCE_ARCHIVE COMMIT EPOCH BUILD_DIR...

DIST is the release's folder, whose SHA256SUMS lists the files that the
statement is about (its subjects); SOURCE_ARCHIVE the name of its source
archive, without .tar.gz, which names the provenance too
(DIST/SOURCE_ARCHIVE.intoto.jsonl); COMMIT the commit's id and EPOCH its
time, which is the time of the build as the provenance gives it, so that
two releases of one commit give the same bytes. Each BUILD_DIR is a
platform's build: the Debian packages that the builds used are those that
hold the programs that their CMake caches name (compilers, archivers,
linkers, the tools that the build found), the files that their link maps
name, and the tools that the release and CPack run (RELEASE_TOOLS), each
with its version and the SHA-256 that Debian's archive gives it; and the
Debian sources that the notices read, with the SHA-256 of their .dsc.
"""
import datetime
import glob
import json
import os
import re
import shutil
import sys

from debian.deb822 import Packages

from notice import Failure, apt_cache, installed, owners_of, source_record

STATEMENT = "https://in-toto.io/Statement/v1"
PREDICATE = "https://slsa.dev/provenance/v1"
BUILD_TYPE = "urn:altsum:build-type:release:v1"
BUILDER = "urn:altsum:builder:packaging/release.sh"
COMMAND = "bash packaging/release.sh"
# What packaging/release.sh and the scripts that CPack runs call by name,
# beside what the builds' caches record.
RELEASE_TOOLS = ("bash", "cmake", "cpack", "git", "gzip", "tar", "sha256sum", "dpkg-deb", "rpmbuild",
                 "wixl", "msibuild", "faketime", "python3")


def sums(dist):
    """SHA256SUMS of DIST, as (name, sum) in its order."""
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as file:
        return [(line.split(maxsplit=1)[1].lstrip("*"), line.split()[0])
                for line in file.read().splitlines() if line]


def cached_programs(build):
    """The files that a build's CMake cache names as FILEPATH entries, and
    its compilers, as CMake found them."""
    path = os.path.join(build, "CMakeCache.txt")
    if not os.path.isfile(path):
        raise Failure(f"{build} has no CMakeCache.txt: the release did not build it")
    with open(path, encoding="utf-8", errors="replace") as file:
        found = re.findall(r"^[^#/][^:=]*:FILEPATH=(/.+)$", file.read(), re.MULTILINE)
    for path in glob.glob(os.path.join(build, "CMakeFiles", "*", "CMake*Compiler.cmake")):
        with open(path, encoding="utf-8", errors="replace") as file:
            found += re.findall(r'^set\(CMAKE_[A-Z]+_COMPILER "(/[^"]+)"\)$', file.read(), re.MULTILINE)
    return [p for p in found if os.path.isfile(p)]


def mapped_files(build):
    """The files outside the build that its link maps name."""
    files = []
    for path in glob.glob(os.path.join(build, "**", "*.map"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        files += re.findall(r"^LOAD (/\S+)$", text, re.MULTILINE)
        files += re.findall(r"(/\S+\.a)\([^)\s]+\)", text)
    return [f for f in files if os.path.isfile(f) and not f.startswith(os.path.abspath(build) + "/")]


def owners(paths):
    """The installed packages (NAME:ARCH) that hold PATHS, as dpkg says,
    under the paths as given and as their links resolve."""
    forms = {p for path in paths for p in (os.path.normpath(path), os.path.realpath(path))}
    # dpkg may know a file by its path before the /usr merge.
    asked = sorted(forms | {p[len("/usr"):] for p in forms if re.match(r"/usr/(s?bin|lib)/", p)})
    return {package for packages in owners_of(asked).values() for package in packages}


def sources_built(builds):
    """The Debian sources that the builds' notices read (their folders in
    the cache, source-VERSION, as the build's commands name them)."""
    found = set()
    for build in builds:
        with open(os.path.join(build, "build.ninja"), encoding="utf-8", errors="replace") as file:
            found.update(re.findall(r"--source (\w+)=\S*/source-([^\s/]+)", file.read()))
    return sorted(found)


def archive_sha256s(packages):
    """The SHA-256 that Debian's archive gives each of PACKAGES, from apt's
    records, asked for all at once: {(name, architecture, version): sum}."""
    asked = [f"{name}={version}" if architecture == "all" else f"{name}:{architecture}={version}"
             for name, architecture, version in packages]
    found = {}
    for record in Packages.iter_paragraphs(apt_cache("show", *asked), use_apt_pkg=False):
        key = (record.get("Package"), record.get("Architecture"), record.get("Version"))
        if record.get("SHA256"):
            found.setdefault(key, record["SHA256"])
    return found


def resolved_dependencies(source_archive, archive_sum, commit, builds, notice_sources):
    dependencies = [{"name": source_archive, "digest": {"sha256": archive_sum}},
                    {"name": "commit", "digest": {"gitCommit": commit}}]
    files = [p for build in builds for p in cached_programs(build) + mapped_files(build)]
    files += [shutil.which(tool) for tool in RELEASE_TOOLS if shutil.which(tool)]
    # The notices' reader of Debian's copyright files.
    import debian.copyright
    files.append(debian.copyright.__file__)
    packages = sorted({(record["Package"], record["Architecture"], record["Version"])
                       for record in installed(sorted(owners(files)))})
    digests = archive_sha256s(packages)
    for name, architecture, version in packages:
        dependency = {"uri": f"pkg:deb/debian/{name}@{version}?arch={architecture}",
                      "name": name if architecture == "all" else f"{name}:{architecture}",
                      "annotations": {"version": version}}
        # A package that the machine has at a version that Debian's archive
        # no longer lists has no SHA-256 of the archive's to give.
        digest = digests.get((name, architecture, version))
        if digest:
            dependency["digest"] = {"sha256": digest}
        else:
            dependency["annotations"]["digest"] = "none: Debian's archive lists this version no longer"
        dependencies.append(dependency)
    for source, version in notice_sources:
        dependencies.append({
            "uri": f"pkg:deb/debian/{source}@{version}?arch=source",
            "digest": {"sha256": source_record(source, version)[1]},
            "name": f"{source} (source)",
            "annotations": {"version": version, "of": "the .dsc of Debian's source, which the notices read"}})
    return dependencies


def statement(dist, source_archive, commit, epoch, builds, notice_sources):
    listed = sums(dist)
    archive = f"{source_archive}.tar.gz"
    archive_sum = dict(listed).get(archive)
    if archive_sum is None:
        raise Failure(f"{dist}/SHA256SUMS does not list the source archive {archive}")
    moment = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return {
        "_type": STATEMENT,
        "subject": [{"name": name, "digest": {"sha256": digest}} for name, digest in listed],
        "predicateType": PREDICATE,
        "predicate": {
            "buildDefinition": {
                "buildType": BUILD_TYPE,
                "externalParameters": {
                    "command": COMMAND,
                    "source": {"commit": commit, "archive": archive, "sha256": archive_sum},
                },
                "internalParameters": {"SOURCE_DATE_EPOCH": str(epoch)},
                "resolvedDependencies": resolved_dependencies(archive, archive_sum, commit, builds,
                                                              notice_sources),
            },
            "runDetails": {
                "builder": {"id": BUILDER},
                "metadata": {"startedOn": moment, "finishedOn": moment},
            },
        },
    }


def main(arguments):
    if len(arguments) < 5:
        raise Failure("usage: provenance.py DIST SOURCE_ARCHIVE COMMIT EPOCH BUILD_DIR...")
    dist, source_archive, commit, epoch, *builds = arguments
    if not re.fullmatch(r"[0-9a-f]{40}", commit) or not epoch.isdigit():
        raise Failure(f"no commit id and time: {commit!r} {epoch!r}")
    found = statement(dist, source_archive, commit, epoch, builds, sources_built(builds))
    with open(os.path.join(dist, f"{source_archive}.intoto.jsonl"), "w", encoding="utf-8") as file:
        file.write(json.dumps(found, sort_keys=True, separators=(",", ":"), ensure_ascii=False) + "\n")


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except Failure as failure:
        sys.exit(f"provenance: {failure}")
