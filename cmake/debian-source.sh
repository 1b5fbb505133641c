#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Fetches Debian's source of a package that this machine has installed, at
# the version it has, once per machine, into a cache that every clone
# shares: ${XDG_CACHE_HOME:-~/.cache}/altsum/SOURCE/source-VERSION. The
# notices read the source files of what a link takes there, for their
# terms in their own words. apt-get source checks what it fetches against
# Debian's signed index of sources, which needs a deb-src line (.ci/run
# adds one).
#
#   debian-source.sh PACKAGE
#
# PACKAGE is an installed binary package (musl-dev:amd64, libc6-dev:amd64),
# whose source package and source version dpkg gives. Prints the folder.
# The source is fetched apart and moved into place whole, so that builds
# side by side never see half of it; another's copy, put in place
# meanwhile, stays.
set -eu

fail() {
    echo "debian-source: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: debian-source.sh PACKAGE"
package=$1
facts=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package" 2>/dev/null) ||
    fail "this machine has no $package, whose source the notices read (Debian: apt-get install $package)"
source=${facts% *}
version=${facts#* }
cache=${XDG_CACHE_HOME:-$HOME/.cache}/altsum/$source
mkdir -p "$cache"
source_dir=$cache/source-$version
if [ ! -f "$source_dir/debian/copyright" ]; then
    fetching=$(mktemp -d "$cache/.fetching.XXXXXX")
    trap 'rm -rf "$fetching"' EXIT
    (cd "$fetching" && apt-get source --only-source "$source=$version") >"$fetching/log" 2>&1 ||
        { cat "$fetching/log" >&2; fail "apt-get source could not fetch $source $version (above). Debian's archive serves
sources to apt only with a deb-src line for each deb line, after apt-get update
(.ci/run adds them); a version that it no longer serves cannot be had: upgrade
$package (apt-get install $package) and build again."; }
    unpacked=$(find "$fetching" -mindepth 1 -maxdepth 1 -type d -name "$source-*")
    [ -n "$unpacked" ] || fail "apt-get source unpacked no $source-* folder in $fetching"
    mv -T "$unpacked" "$source_dir" 2>/dev/null || [ -f "$source_dir/debian/copyright" ] ||
        fail "cannot move $source's source into $source_dir"
    rm -rf "$fetching"
    trap - EXIT
fi
echo "$source_dir"
