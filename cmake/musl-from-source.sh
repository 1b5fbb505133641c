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

# Debian's source, fetched once per machine (cmake/debian-source.sh).
source_dir=$(sh "$(dirname "$0")/debian-source.sh" "musl-dev:$(dpkg --print-architecture)") ||
    fail "no source of musl $version (above)"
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
