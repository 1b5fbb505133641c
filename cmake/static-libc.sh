#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Gives the C library that the static program of a Linux CPU links with:
# Debian's own libc6-dev for the CPU's architecture, at the version of the
# build machine's libc6-dev, so that every tarball carries the same glibc,
# with Debian's security fixes, and its source can be had from Debian's
# archive. (The cross toolchains' own C library is the one Debian 12 was
# released with, older by every fix since.) For another CPU than the build
# machine's it is not installed, only unpacked (dpkg-deb -R, which keeps its
# control file, so that the notices can tell what it is), into a cache that
# every clone shares: ${XDG_CACHE_HOME:-~/.cache}/altsum/debian-packages. The
# package is fetched by apt-get download, which checks it against Debian's
# signed index, and the kept .deb must match the index's sum again each time.
#
#   static-libc.sh DEB   prints the folder that holds its libc.a, then the
#                        folder that the package was unpacked into (nothing,
#                        for the build machine's own)
set -eu
arch=$1

fail() {
    echo "static-libc: $*" >&2
    exit 1
}

version=$(dpkg-query -W -f='${Version}' libc6-dev 2>/dev/null) ||
    fail "the build machine has no libc6-dev (Debian: apt-get install libc6-dev)"
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    dirname "$(dpkg -L libc6-dev | grep '/libc\.a$')"
    exit 0
fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/altsum/debian-packages
name=libc6-dev_${version#*:}_$arch
deb=$cache/$name.deb
root=$cache/$name
# The sum that Debian's index gave when the package was fetched is kept
# beside it; asking apt again each time would take seconds.
if [ -f "$deb" ] && [ -f "$root/DEBIAN/control" ] && [ -f "$deb.sha256" ] &&
    [ "$(sha256sum "$deb" | cut -d' ' -f1)" = "$(cat "$deb.sha256")" ]; then
    dirname "$(find "$root" -name libc.a)"
    echo "$root"
    exit 0
fi

# apt knows another architecture's packages only once dpkg has it as a
# foreign one.
sum=$(apt-cache show "libc6-dev:$arch=$version" 2>/dev/null | sed -n 's/^SHA256: //p' | head -n 1)
[ -n "$sum" ] || fail "apt knows no libc6-dev $version for $arch. Add the architecture, as root:
    dpkg --add-architecture $arch && apt-get update
(.ci/run does this). Nothing of it is installed: only its package is fetched."

# Fetched and unpacked apart, then moved into place whole, so that builds
# that run side by side never see half of it.
mkdir -p "$cache"
work=$(mktemp -d "$cache/.fetching.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download "libc6-dev:$arch=$version") >"$work/download.log" 2>&1 ||
    { cat "$work/download.log" >&2; fail "apt-get download libc6-dev:$arch=$version failed"; }
[ "$(sha256sum "$work/$name.deb" | cut -d' ' -f1)" = "$sum" ] || fail "$name.deb differs from Debian's index"
dpkg-deb -R "$work/$name.deb" "$work/$name"
echo "$sum" >"$work/$name.deb.sha256"
# Another build may have put the same package in place meanwhile: its copy
# stays, as builds may be reading it.
if [ ! -f "$root/DEBIAN/control" ]; then
    rm -rf "$root"
    mv -T "$work/$name" "$root" 2>/dev/null || [ -f "$root/DEBIAN/control" ]
fi
mv "$work/$name.deb" "$deb"
mv "$work/$name.deb.sha256" "$deb.sha256"
library=$(find "$root" -name libc.a)
[ -n "$library" ] || fail "$root holds no libc.a"
dirname "$library"
echo "$root"
