#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds every artifact of a release into build/dist/, and nothing else
# there: the source archive; for each package preset in CMakePresets.json,
# what its workflow makes (the .deb, the static tarball and, where the table
# of Linux CPUs names one, the RPM of a Linux CPU; the Windows .zip and
# installer); and
# SHA256SUMS, which `sha256sum -c SHA256SUMS` checks. Each platform's tree is
# built once, from nothing. Stops at the first failure, and when a
# download's notice names a component whose licence asks that its source
# come with the program: the release carries no such source.
#
#   bash packaging/release.sh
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

# Each package preset's workflow configures, builds and packs one platform
# in build/<preset>, whose configure writes what it packs, and the names,
# into altsum-facts.sh there. Its output goes to a log; a failure shows the
# end of it.
logs=build/release-logs
mkdir -p "$logs"
presets=$(cmake --list-presets=package | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ -n "$presets" ] || fail "CMakePresets.json names no package preset"
for preset in $presets; do
    folder=build/$preset
    rm -rf "$folder"
    echo "release: building $preset"
    if ! cmake --workflow --preset "$preset" --fresh >"$logs/$preset.log" 2>&1; then
        tail -n 30 "$logs/$preset.log" >&2
        fail "the $preset workflow failed; its whole output is in $logs/$preset.log"
    fi
    for sources in "$folder"/notices/*/sources; do
        [ ! -s "$sources" ] || fail "the notice in $(dirname "$sources") names what must ship with its source:
$(cat "$sources")
Link the program without it, or make the release carry its source."
    done
    . "./$folder/altsum-facts.sh"
    for download in $downloads; do
        [ -f "$folder/$download" ] || fail "the $preset workflow did not make $download in $folder"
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
