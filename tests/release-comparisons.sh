# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The comparisons that the packaging check (package-check.sh) makes of a
# release, as functions that a test can call on small fixtures
# (release-comparisons-test.sh). Sourced by both: each one calls the caller's
# fail, naming what differs, and keeps its scratch files in $work.

# same_listing LISTING WHAT EXPECTED...
# The listing in the file LISTING, sorted as in the C locale, is exactly
# EXPECTED; WHAT names what was listed.
same_listing() {
    listing=$1
    what=$2
    shift 2
    printf '%s\n' "$@" >"$work/expected-listing"
    diff "$work/expected-listing" "$listing" >"$work/listing-diff" ||
        fail "$what holds other files than expected: $(grep '^[<>]' "$work/listing-diff" | tr '\n' ' ')"
}

# same_as_tested SHIPPED TESTED
# The program that ships is, byte for byte, the one that the test matrix ran.
same_as_tested() {
    cmp -s "$1" "$2" || fail "$1 is not the program that the test matrix ran, $2"
}

# sums_list_exactly DIST EXPECTED
# DIST/SHA256SUMS holds the right sums, and names exactly the files that
# the file EXPECTED lists, which are the files in DIST.
sums_list_exactly() {
    (cd "$1" && sha256sum --quiet -c SHA256SUMS) || fail "$1/SHA256SUMS does not match"
    LC_ALL=C sort "$2" >"$work/expected"
    awk '{ print $2 }' "$1/SHA256SUMS" | LC_ALL=C sort >"$work/listed"
    (cd "$1" && ls | grep -vx SHA256SUMS | LC_ALL=C sort) >"$work/present"
    cmp -s "$work/expected" "$work/listed" ||
        fail "$1/SHA256SUMS does not list the release: $(diff "$work/expected" "$work/listed" | grep '^[<>]' | tr '\n' ' ')"
    cmp -s "$work/listed" "$work/present" ||
        fail "$1/SHA256SUMS and $1 differ: $(diff "$work/listed" "$work/present" | grep '^[<>]' | tr '\n' ' ')"
}

# same_release DIST OTHER_DIST
# Two releases are the same: the same files with the same sums.
same_release() {
    cmp -s "$1/SHA256SUMS" "$2/SHA256SUMS" ||
        fail "the releases in $1 and $2 differ: $(diff "$1/SHA256SUMS" "$2/SHA256SUMS" | grep '^[<>]' | tr '\n' ' ')"
}

# no_symbol_relocations PROGRAM
# musl's start-up code for a static PIE applies relative relocations alone:
# one against a symbol (readelf names it after its value) would stay
# unapplied.
no_symbol_relocations() {
    readelf -rW "$1" | awk '$3 ~ /^R_/ && $5 != ""' >"$work/relocations"
    [ ! -s "$work/relocations" ] ||
        fail "$1 has relocations against symbols, which musl's start-up code leaves unapplied: $(cat "$work/relocations")"
}

# links_no_iconv MAP
# The link whose map is MAP took nothing of musl's iconv, whose Debian 12
# version has an unfixed fault (CVE-2025-26519).
links_no_iconv() {
    if grep -qE '/libc\.a\(iconv[^)]*\)' "$1"; then
        fail "the program of $1 links musl's iconv: $(grep -oE '/libc\.a\(iconv[^)]*\)' "$1" | sort -u | tr '\n' ' ')"
    fi
}
