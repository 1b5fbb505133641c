#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Rebuilds a release from its source archive alone, and says of each of
its downloads whether the rebuild gave the same bytes.

    rebuild.py RELEASE [--work DIR]

RELEASE is a folder that holds the release's SHA256SUMS, its source archive
and its provenance (altsum-<version>.intoto.jsonl); the downloads beside
them are not needed, as SHA256SUMS gives each one's SHA-256; each one
that is there must be the rebuild's too. The rebuild
needs the Debian packages that the provenance names, at its versions: it
names each that this machine lacks or has at another version, and stops.
It unpacks the source archive into a fresh folder (DIR, or a temporary
one), runs the release there (packaging/release.sh, given the archive),
and prints each file of SHA256SUMS, then SHA256SUMS itself and the
provenance, as "same" or "different"; for one that
differs and is in RELEASE, diffoscope's summary, where diffoscope is
installed. Exits 0 when every file is the same, 1 otherwise, leaving the
rebuilt release for a look (a temporary folder is removed when every
file is the same).
"""
import argparse
import glob
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile


class Failure(Exception):
    pass


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, "sha256").hexdigest()


def sums(folder):
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as file:
        return {line.split(maxsplit=1)[1].lstrip("*"): line.split()[0]
                for line in file.read().splitlines() if line}


def provenance(release):
    found = glob.glob(os.path.join(release, "*.intoto.jsonl"))
    if len(found) != 1:
        raise Failure(f"{release} holds {len(found)} provenances (*.intoto.jsonl), not one")
    with open(found[0], encoding="utf-8") as file:
        return json.loads(file.readline())


def source_archive(release, statement, listed):
    """The source archive that the provenance names, as SHA256SUMS lists it,
    in RELEASE with that SHA-256."""
    source = statement["predicate"]["buildDefinition"]["externalParameters"]["source"]
    name = source["archive"]
    path = os.path.join(release, name)
    if listed.get(name) != source["sha256"]:
        raise Failure(f"the provenance names the source archive {name} {source['sha256']}, SHA256SUMS "
                      f"{listed.get(name, 'nothing')}")
    if not os.path.isfile(path) or sha256(path) != source["sha256"]:
        raise Failure(f"{path} is missing, or is not the source archive that SHA256SUMS lists")
    return path


def missing_packages(statement):
    """Each Debian package that the provenance names and this machine lacks,
    or has at another version: (package, the provenance's version, this
    machine's, or None)."""
    try:
        from debian.deb822 import Deb822
    except ImportError:
        raise Failure(f"{sys.executable} has no python3-debian's debian.deb822, which reads what dpkg "
                      "says of this machine's packages: run this with Debian's /usr/bin/python3, with "
                      "python3-debian installed (apt-get install python3-debian)") from None
    wanted = []
    for dependency in statement["predicate"]["buildDefinition"].get("resolvedDependencies", []):
        uri = dependency.get("uri", "")
        if uri.startswith("pkg:deb/") and not uri.endswith("?arch=source"):
            wanted.append((dependency["name"], dependency["annotations"]["version"]))
    if not wanted:
        return []
    form = "Package: ${Package}:${Architecture}\nVersion: ${Version}\nStatus: ${db:Status-Abbrev}\n\n"
    done = subprocess.run(["dpkg-query", "--show", f"--showformat={form}", *(name for name, _ in wanted)],
                          capture_output=True, text=True)
    have = {}
    for record in Deb822.iter_paragraphs(done.stdout):
        if record["Status"].startswith("ii"):
            have[record["Package"]] = record["Version"]
            have[record["Package"].replace(":all", "")] = record["Version"]
    return [(name, version, have.get(name)) for name, version in wanted if have.get(name) != version]


def compare(listed, rebuilt, release):
    """Each file of SHA256SUMS (LISTED) as the rebuild gave it in REBUILT:
    (name, whether it is the same), the same being the SHA-256 that
    SHA256SUMS gives, and the bytes of the file in RELEASE where it is
    there; then SHA256SUMS and the provenance, byte for byte."""
    verdicts = []
    for name, digest in sorted(listed.items()):
        path = os.path.join(rebuilt, name)
        ours = os.path.join(release, name)
        same = os.path.isfile(path) and sha256(path) == digest
        if same and os.path.isfile(ours):
            same = sha256(ours) == digest
        verdicts.append((name, same))
    # SHA256SUMS itself and the provenance beside it are the same bytes
    # too: a rebuild that made a file more or one fewer shows in the one.
    for path in [os.path.join(release, "SHA256SUMS")] + sorted(glob.glob(os.path.join(release, "*.intoto.jsonl"))):
        name = os.path.basename(path)
        theirs = os.path.join(rebuilt, name)
        verdicts.append((name, os.path.isfile(theirs) and sha256(theirs) == sha256(path)))
    return verdicts


def report(verdicts, rebuilt, release):
    for name, same in verdicts:
        print(f"{name}: {'same' if same else 'different'}")
        if not same and shutil.which("diffoscope") and os.path.isfile(os.path.join(release, name)) \
                and os.path.isfile(os.path.join(rebuilt, name)):
            done = subprocess.run(["diffoscope", "--no-progress", "--text", "-", os.path.join(release, name),
                                   os.path.join(rebuilt, name)], capture_output=True, text=True)
            print("\n".join(("  " + line) for line in done.stdout.splitlines()[:60]))


def unpacked_inside(member):
    """Whether a member of a source archive unpacks as a plain file or
    folder within the archive's folder: the archive comes with the
    release, from wherever the release came from, and git archive makes
    nothing else (no link, no device, no set-id bit)."""
    parts = member.name.split("/")
    return ((member.isfile() or member.isdir()) and not os.path.isabs(member.name)
            and ".." not in parts and not member.mode & 0o7000)


def rebuild(archive, work):
    """Unpacks ARCHIVE in WORK and makes the release there; its folder."""
    with tarfile.open(archive) as unpacking:
        members = unpacking.getmembers()
        unsafe = [m.name for m in members if not unpacked_inside(m)]
        if unsafe:
            raise Failure(f"{archive} holds what would be unpacked outside its folder, or is no plain file "
                          f"or folder: {', '.join(unsafe)}")
        top = {m.name.split("/")[0] for m in members}
        if len(top) != 1:
            raise Failure(f"{archive} does not hold one folder")
        unpacking.extractall(work, members)
    source = os.path.join(work, top.pop())
    environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    log = os.path.join(work, "release.log")
    print(f"rebuild: making the release in {source} (its output in {log})", flush=True)
    with open(log, "w", encoding="utf-8") as output:
        done = subprocess.run(["bash", "packaging/release.sh", archive], cwd=source, env=environment,
                              stdout=output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        with open(log, encoding="utf-8", errors="replace") as output:
            tail = output.read().splitlines()[-30:]
        raise Failure("the release failed:\n" + "\n".join(tail))
    return os.path.join(source, "build", "dist")


def main(arguments):
    parser = argparse.ArgumentParser(prog="rebuild.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("release")
    parser.add_argument("--work")
    given = parser.parse_args(arguments)
    release = os.path.abspath(given.release)
    listed = sums(release)
    statement = provenance(release)
    archive = source_archive(release, statement, listed)
    lacking = missing_packages(statement)
    if lacking:
        for name, version, have in lacking:
            print(f"rebuild: the release was built with {name} {version}; this machine has "
                  f"{have or 'none'}", file=sys.stderr)
        raise Failure(f"this machine lacks {len(lacking)} of the packages that the provenance names, at its "
                      "versions (apt-get install PACKAGE=VERSION)")
    temporary = not given.work
    work = given.work or tempfile.mkdtemp(prefix="altsum-rebuild-")
    if os.path.exists(work) and os.listdir(work):
        raise Failure(f"{work} is not empty: the rebuild needs a fresh folder")
    os.makedirs(work, exist_ok=True)
    copied = os.path.join(work, os.path.basename(archive))
    shutil.copyfile(archive, copied)
    rebuilt = rebuild(copied, work)
    verdicts = compare(listed, rebuilt, release)
    report(verdicts, rebuilt, release)
    if all(same for _, same in verdicts):
        if temporary:
            shutil.rmtree(work)
        return 0
    print(f"rebuild: the rebuilt release is in {rebuilt}")
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as failure:
        sys.exit(f"rebuild: {failure}")
