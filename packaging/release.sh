#!/usr/bin/env bash
# Builds every artifact of a release into build/dist/, and nothing else
# there: the source archive; the Debian package and static tarball of each
# Linux CPU, and RPMs for x86-64, arm64, ppc64le and s390x; the Windows
# .zip; and SHA256SUMS, which `sha256sum -c SHA256SUMS` checks. Stops at the first failure.
#
#   bash packaging/release.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

fail() {
    echo "release: $*" >&2
    exit 1
}

version=$(sed -n 's/^project(altsum VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "cannot read the version from project() in CMakeLists.txt"

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"

# The commit's tracked files, under one folder, the same bytes from any
# clone: git archive dates every file by the commit and gives the modes of
# umask 022 whatever its configuration, and gzip -n leaves out its own name
# and time.
source_archive=altsum-$version
git -c tar.umask=0022 archive --format=tar --prefix="$source_archive/" HEAD |
    gzip -9n >"$dist/$source_archive.tar.gz" ||
    fail "cannot make the source archive (it is made from a git clone)"

# Every package preset in CMakePresets.json is a workflow that makes what
# ships for one platform. Each preset's packages are made in its build
# folder (the windows-package workflow's in build/windows); what CPack made
# there before goes first. Each preset's output goes to a log; a failure
# shows the end of it.
logs=build/release-logs
mkdir -p "$logs"
presets=$(cmake --list-presets=package | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ -n "$presets" ] || fail "CMakePresets.json names no package preset"
for preset in $presets; do
    folder=build/$preset
    [ "$preset" = windows-package ] && folder=build/windows
    rm -f "$folder"/*.deb "$folder"/*.rpm "$folder"/*.tar.gz "$folder"/*.zip
    echo "release: building $preset"
    if ! cmake --workflow --preset "$preset" >"$logs/$preset.log" 2>&1; then
        tail -n 30 "$logs/$preset.log" >&2
        fail "the $preset workflow failed; its whole output is in $logs/$preset.log"
    fi
    made=$(find "$folder" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' -o -name '*.tar.gz' -o -name '*.zip' \))
    [ -n "$made" ] || fail "the $preset workflow made no package in $folder"
    cp $made "$dist/"
done
(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
echo "release: $dist holds:"
cat "$dist/SHA256SUMS"
