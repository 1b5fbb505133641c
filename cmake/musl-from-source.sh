#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds musl's static library for a CPU for which Debian 12 has no musl-dev
# package (riscv64), from Debian's source of musl at the version of this
# machine's own musl-dev, so that every tarball links the same musl. apt-get
# source fetches it and checks it against Debian's signed index of sources
# (which needs a deb-src line; .ci/run adds one). Clang compiles it for the
# CPU's baseline, as position-independent code for the static PIE, with the
# CPU's own binutils archiving it.
#
# Debian's source of musl is fetched once per machine into the same cache,
# and kept: the notices read each linked member's source file there, for the
# terms that Debian's copyright file gives that file.
#
# It is built once per machine, into a cache that every clone shares:
# ${XDG_CACHE_HOME:-~/.cache}/altsum/musl/, in a folder named for the
# version, the target and a digest of how it was built. The folder holds
# lib/ and include/ as musl installs them, the source's copyright file
# (copyright), and SOURCE, which names the Debian source package and its
# version in a control file's fields, for the notices.
#
#   musl-from-source.sh MUSL_TRIPLE TRIPLE BASELINE_FLAGS
#   musl-from-source.sh source
#
# MUSL_TRIPLE is musl's target (riscv64-linux-musl), TRIPLE that of Debian's
# toolchain for the CPU (riscv64-linux-gnu), whose binutils archive the
# library. Prints the folder; the second form fetches the source alone and
# prints its folder.
set -eu

fail() {
    echo "musl-from-source: $*" >&2
    exit 1
}

version=$(dpkg-query -W -f='${Version}' "musl-dev:$(dpkg --print-architecture)" 2>/dev/null) ||
    fail "this machine has no musl-dev, whose version the other CPUs' tarballs link (Debian: apt-get install musl-dev)"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/altsum/musl
mkdir -p "$cache"

# Debian's source, fetched apart and moved into place whole, so that builds
# side by side never see half of it; another's copy, put in place meanwhile,
# stays.
source_dir=$cache/source-$version
if [ ! -f "$source_dir/debian/copyright" ]; then
    fetching=$(mktemp -d "$cache/.fetching.XXXXXX")
    trap 'rm -rf "$fetching"' EXIT
    (cd "$fetching" && apt-get source --only-source "musl=$version") >"$fetching/log" 2>&1 ||
        { cat "$fetching/log" >&2; fail "apt-get source could not fetch musl $version (above). Debian's archive serves
sources to apt only with a deb-src line for each deb line, after apt-get update
(.ci/run adds them); a version that it no longer serves cannot be had: upgrade
musl-dev (apt-get install musl-dev) and build again."; }
    unpacked=$(find "$fetching" -mindepth 1 -maxdepth 1 -type d -name 'musl-*')
    [ -n "$unpacked" ] || fail "apt-get source unpacked no musl-* folder in $fetching"
    mv -T "$unpacked" "$source_dir" 2>/dev/null || [ -f "$source_dir/debian/copyright" ] ||
        fail "cannot move musl's source into $source_dir"
    rm -rf "$fetching"
    trap - EXIT
fi
if [ "${1-}" = source ]; then
    echo "$source_dir"
    exit 0
fi

musl_triple=$1
triple=$2
baseline=$3
cc="clang --target=$triple $baseline"
cflags="-fPIE"
digest=$(printf '%s\n' "$version" "$musl_triple" "$cc" "$cflags" | sha256sum | cut -c1-12)
built=$cache/musl-${version}-$musl_triple-$digest
if [ -f "$built/SOURCE" ]; then
    echo "$built"
    exit 0
fi

# Built apart, from a copy of the source, then moved into place whole.
work=$(mktemp -d "$cache/.building.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/build.log
cp -R "$source_dir" "$work/musl"
(
    cd "$work/musl" &&
        CC="$cc" CFLAGS="$cflags" AR="$triple-ar" RANLIB="$triple-ranlib" ./configure \
            --target="$musl_triple" --prefix="$work/out" --disable-shared --disable-wrapper &&
        make -j"$(nproc)" install
) >>"$log" 2>&1 || { tail -n 30 "$log" >&2; fail "musl $version did not build for $musl_triple (above)"; }
cp "$work/musl/debian/copyright" "$work/out/copyright"
printf 'Source: musl\nVersion: %s\n' "$version" >"$work/out/SOURCE"
# Another build may have put the same one in place meanwhile: its copy
# stays, as builds may be reading it.
mv -T "$work/out" "$built" 2>/dev/null || [ -f "$built/SOURCE" ] ||
    fail "cannot move the built musl into $built"
echo "$built"
