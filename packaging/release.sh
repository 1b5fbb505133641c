#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds every artifact of a release into build/dist/, and nothing else
# there: the source archive; for each CPU of the table of Linux CPUs
# (cmake/linux-cpus.txt), what the linux preset's workflow makes for it in
# build/<cpu> (the .deb, the static tarball and, where the table names one,
# the RPM); for Windows, what the windows preset's makes (the .zip and the
# installer); beside each download, its bill of materials; and SHA256SUMS,
# which `sha256sum -c SHA256SUMS` checks. Each platform's tree is built
# once, from nothing. Stops at the first failure (a build stops when its
# program links a component whose licence would ask that its source come
# with it: the release carries no source but altsum's).
#
#   bash packaging/release.sh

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

# The packages are built from the work tree and the source archive is the
# commit: they are the same sources only when the work tree holds no change.
changes=$(git status --porcelain) || fail "the release is made from a git clone"
[ -z "$changes" ] || fail "the work tree has changes; commit them first:
$changes"

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"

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

# The commit's tracked files, under one folder, the same bytes from any
# clone: git archive dates every file by the commit and gives the modes of
# umask 022 whatever its configuration, and gzip -n leaves out its own name
# and time.
git -c tar.umask=0022 archive --format=tar --prefix="$source_archive/" HEAD |
    gzip -9n >"$dist/$source_archive.tar.gz"
(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
echo "release: $dist holds:"
cat "$dist/SHA256SUMS"
