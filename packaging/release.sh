#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds every artifact of a release into build/dist/, and nothing else
# there: the source archive; for each CPU of the table of Linux CPUs
# (cmake/linux-cpus.txt), what the linux preset's workflow makes for it in
# build/<cpu> (the .deb, the static tarball and, where the table names one,
# the RPM); for Windows, what the windows preset's makes (the .zip and the
# installer); beside each download, its bill of materials; SHA256SUMS,
# which `sha256sum -c SHA256SUMS` checks; and beside it the provenance of
# the release, altsum-<version>.intoto.jsonl (packaging/provenance.py).
# Each platform's tree is built once, from nothing. Stops at the first
# failure (a build stops when its program links a component whose licence
# would ask that its source come with it: the release carries no source
# but altsum's; or the code of a known fault that Debian has not fixed).
#
#   bash packaging/release.sh [SOURCE_ARCHIVE]
#
# In a git clone, the source archive is made from the commit, first, so
# that each bill can name it. Given SOURCE_ARCHIVE, the release is made in
# the source that it unpacks to, with no git, and takes that archive as its
# own (packaging/rebuild.py runs it so).

# $downloads and $source_archive come from the facts that each build
# writes (altsum-facts.sh, cmake/packaging.cmake), sourced below.
# shellcheck disable=SC2154
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

fail() {
    echo "release: $*" >&2
    exit 1
}

given_archive=${1-}
if [ -z "$given_archive" ]; then
    # The packages are built from the work tree and the source archive is
    # the commit: they are the same sources only when the work tree holds
    # no change.
    changes=$(git status --porcelain) || fail "the release is made from a git clone, or from its source archive"
    [ -z "$changes" ] || fail "the work tree has changes; commit them first:
$changes"
    commit=$(git rev-parse HEAD)
    commit_time=$(git log -1 --format=%ct)
else
    [ -f "$given_archive" ] || fail "no source archive $given_archive"
    given_archive=$(cd "$(dirname "$given_archive")" && pwd)/$(basename "$given_archive")
    commit=$(sed -n '/^[0-9a-f]\{40\}$/p' cmake/commit-id)
    commit_time=$(sed -n '/^[0-9][0-9]*$/p' cmake/commit-time)
    if [ -z "$commit" ] || [ -z "$commit_time" ]; then
        fail "$top is not the source that a source archive unpacks to (cmake/commit-id, cmake/commit-time)"
    fi
fi

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"

# The source archive's name is the build's fact: a configure of one
# platform gives it.
facts_tree=build/release-facts
cmake --preset windows --fresh -B "$facts_tree" >/dev/null || fail "cannot configure the windows preset"
# shellcheck source=/dev/null
. "./$facts_tree/altsum-facts.sh"
rm -rf "$facts_tree"
archive=$top/$dist/$source_archive.tar.gz
if [ -z "$given_archive" ]; then
    # The commit's tracked files, under one folder, the same bytes from any
    # clone: git archive dates every file by the commit and gives the modes
    # of umask 022 whatever its configuration, and gzip -n leaves out its
    # own name and time.
    git -c tar.umask=0022 archive --format=tar --prefix="$source_archive/" HEAD |
        gzip -9n >"$archive"
else
    cp "$given_archive" "$archive"
fi
export ALTSUM_SOURCE_ARCHIVE=$archive

# Each workflow configures, builds and packs one platform in build/<cpu> or
# build/windows, whose configure writes what it packs, and the names, into
# altsum-facts.sh there. Its output goes to a log; a failure shows the end
# of it.
logs=build/release-logs
mkdir -p "$logs"
cpus=$(sh cmake/linux-cpus.sh column deb)
[ -n "$cpus" ] || fail "the table of Linux CPUs has no row"
for platform in $cpus windows; do
    folder=build/$platform
    rm -rf "$folder"
    echo "release: building $platform"
    if [ "$platform" = windows ]; then
        workflow="cmake --workflow --preset windows --fresh"
    else
        workflow="env ALTSUM_CPU=$platform cmake --workflow --preset linux --fresh"
    fi
    if ! $workflow >"$logs/$platform.log" 2>&1; then
        tail -n 30 "$logs/$platform.log" >&2
        fail "the $platform workflow failed; its whole output is in $logs/$platform.log"
    fi
    # shellcheck source=/dev/null
    . "./$folder/altsum-facts.sh"
    for download in $downloads; do
        [ -f "$folder/$download" ] || fail "the $platform workflow did not make $download in $folder"
        cp "$folder/$download" "$dist/"
    done
done

(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
builds=()
for platform in $cpus windows; do
    builds+=("build/$platform")
done
/usr/bin/python3 packaging/provenance.py "$dist" "$source_archive" "$commit" "$commit_time" "${builds[@]}" ||
    fail "no provenance of the release (above)"
echo "release: $dist holds:"
cat "$dist/SHA256SUMS"
echo "release: and $source_archive.intoto.jsonl, its provenance"
