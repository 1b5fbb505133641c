#!/usr/bin/env bash
# Builds every artifact of a release into build/dist/, and nothing else
# there: the Debian packages and RPMs for x86-64 and arm64, the static
# tarballs for any Linux on each, the Windows .zip, and SHA256SUMS, which
# `sha256sum -c SHA256SUMS` checks. Stops at the first failure.
#
#   bash packaging/release.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

fail() {
    echo "release: $*" >&2
    exit 1
}

version=$(sed -n 's/^altsum (\([^)]*\)).*/\1/p;q' packaging/debian/changelog)
[ -n "$version" ] || fail "cannot read the version from packaging/debian/changelog"

# Each preset's output goes to a log; a failure shows the end of it.
logs=build/release-logs
mkdir -p "$logs"
for preset in package arm64-package tarball arm64-tarball windows-package; do
    echo "release: building $preset"
    if ! cmake --workflow --preset "$preset" >"$logs/$preset.log" 2>&1; then
        tail -n 30 "$logs/$preset.log" >&2
        fail "the $preset workflow failed; its whole output is in $logs/$preset.log"
    fi
done

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"
for artifact in \
    "build/package/altsum_${version}_amd64.deb" \
    "build/package/altsum-${version}-1.x86_64.rpm" \
    "build/arm64-package/altsum_${version}_arm64.deb" \
    "build/arm64-package/altsum-${version}-1.aarch64.rpm" \
    "build/tarball/altsum-${version}-x86_64-linux.tar.gz" \
    "build/arm64-tarball/altsum-${version}-aarch64-linux.tar.gz" \
    "build/windows-package/altsum-${version}-win64.zip"; do
    [ -f "$artifact" ] || fail "$artifact was not made"
    cp "$artifact" "$dist/"
done
(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
echo "release: $dist holds:"
cat "$dist/SHA256SUMS"
