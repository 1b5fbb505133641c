#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Copies into DIST the Debian source packages that the downloads must come
# with, read as "NAME VERSION" lines from standard input (packaging/notice.sh
# writes each download's list): each one's .dsc and the files that it lists.
#
# Each is fetched once per machine, by apt-get source, which checks what it
# fetches against Debian's signed index of sources, into a cache that every
# clone shares: ${XDG_CACHE_HOME:-~/.cache}/altsum/debian-sources. The size
# and SHA-256 sum that the index gave for each file are kept there beside the
# files, which must match them again each time they are taken from there;
# and the .dsc must name that source and that version.
#
#   debian-sources.sh DIST < sources
set -eu
dist=$1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/altsum/debian-sources
mkdir -p "$cache"

fail() {
    echo "release: $*" >&2
    exit 1
}
# The index of a source being fetched, which a failed fetch leaves behind.
record=
trap '[ -z "$record" ] || rm -f "$record.new"' EXIT

# Whether every file that the index RECORD lists ("'URI' FILE SIZE
# SHA256:SUM" lines, as apt-get source --print-uris gives them) is in the
# cache with that size and sum.
cached() {
    while read -r _ file size sum; do
        [ -f "$cache/$file" ] && [ "$(wc -c <"$cache/$file")" -eq "$size" ] &&
            [ "SHA256:$(sha256sum "$cache/$file" | cut -d' ' -f1)" = "$sum" ] || return 1
    done <"$1"
}

while read -r name version; do
    # File names leave the epoch out.
    record=$cache/${name}_${version#*:}.index
    if [ ! -s "$record" ] || ! cached "$record"; then
        echo "release: fetching the source of $name $version"
        apt-get source --print-uris --only-source "$name=$version" 2>/dev/null | grep "^'" >"$record.new" ||
            fail "apt cannot find the source of $name $version, which the programs are linked with, and
the release must carry it. Debian's archive serves it to apt only with a
deb-src line for each deb line (HACKING.md, The release, tells how), after
apt-get update; a version that the archive no longer serves cannot be had:
upgrade what was built from it (apt-get upgrade) and make the release again."
        (cd "$cache" && apt-get source --download-only --only-source "$name=$version") >"$cache/fetch.log" 2>&1 ||
            {
                cat "$cache/fetch.log" >&2
                fail "apt-get source could not fetch all of $name $version (above), which the programs
are linked with: the release cannot carry its complete source. Upgrade what
was built from it (apt-get upgrade) to a version whose source Debian's
archive serves, and make the release again."
            }
        cached "$record.new" || fail "the files of $name $version in $cache differ from Debian's index"
        mv "$record.new" "$record"
    fi
    dsc=$cache/$(awk '$2 ~ /\.dsc$/ { print $2 }' "$record")
    grep -qx "Source: $name" "$dsc" && grep -qx "Version: $version" "$dsc" ||
        fail "$dsc is not the source of $name $version"
    awk '{ print $2 }' "$record" | while IFS= read -r file; do
        cp "$cache/$file" "$dist/"
    done
done
