#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the packaging check's comparisons (release-comparisons.sh) on small
# fixtures: each must pass on two that agree, and fail on two that differ.
#
#   release-comparisons-test.sh
set -u
test=release-comparisons-test
. "$(dirname "$0")/check-test-common.sh"
fixtures=$work/fixtures
mkdir -p "$fixtures"

# Runs a comparison in a shell of its own, whose fail ends it, and checks
# that it passes or fails as VERDICT says.
expect() {
    verdict=$1 name=$2
    shift 2
    (
        mkdir -p "$work/scratch"
        work=$work/scratch
        fail() {
            echo "$*"
            exit 1
        }
        . "$here/release-comparisons.sh"
        "$@"
    ) >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output"
}

# Two releases, the same, and one whose .deb differs.
release() {
    mkdir -p "$fixtures/$1"
    printf 'a package\n' >"$fixtures/$1/altsum_1.0_amd64.deb"
    printf '%s\n' "$2" >"$fixtures/$1/altsum-1.0.tar.gz"
    (cd "$fixtures/$1" && sha256sum -- * >SHA256SUMS)
}
release one 'the source'
release same 'the source'
release other 'another source'
expect pass "the same release" same_release "$fixtures/one" "$fixtures/same"
expect fail "a release that differs" same_release "$fixtures/one" "$fixtures/other"

printf 'altsum_1.0_amd64.deb\naltsum-1.0.tar.gz\n' >"$fixtures/expected"
printf 'altsum_1.0_amd64.deb\n' >"$fixtures/fewer"
expect pass "sums that list the release" sums_list_exactly "$fixtures/one" "$fixtures/expected"
expect fail "sums that list more than expected" sums_list_exactly "$fixtures/one" "$fixtures/fewer"
cp -r "$fixtures/one" "$fixtures/changed"
printf 'changed\n' >"$fixtures/changed/altsum_1.0_amd64.deb"
expect fail "sums that do not match" sums_list_exactly "$fixtures/changed" "$fixtures/expected"
cp -r "$fixtures/one" "$fixtures/extra"
printf 'stray\n' >"$fixtures/extra/stray"
expect fail "a file that the sums leave out" sums_list_exactly "$fixtures/extra" "$fixtures/expected"

printf 'program\n' >"$fixtures/shipped"
printf 'program\n' >"$fixtures/tested"
printf 'another program\n' >"$fixtures/other-program"
expect pass "the program that was tested" same_as_tested "$fixtures/shipped" "$fixtures/tested"
expect fail "a program that was not tested" same_as_tested "$fixtures/shipped" "$fixtures/other-program"

printf './usr/\n./usr/bin/altsum\n' >"$fixtures/listing"
expect pass "the listing expected" same_listing "$fixtures/listing" listing ./usr/ ./usr/bin/altsum
expect fail "a listing with a file more" same_listing "$fixtures/listing" listing ./usr/
expect fail "a listing with a file less" same_listing "$fixtures/listing" listing ./usr/ ./usr/bin/altsum ./x

printf 'LOAD /usr/lib/x86_64-linux-musl/libc.a\n/usr/lib/x86_64-linux-musl/libc.a(printf.lo)\n' >"$fixtures/clean.map"
printf '/usr/lib/x86_64-linux-musl/libc.a(iconv.lo)\n' >"$fixtures/iconv.map"
expect pass "a link without iconv" links_no_iconv "$fixtures/clean.map"
expect fail "a link with iconv" links_no_iconv "$fixtures/iconv.map"

# A static PIE, whose pointer to its own data is a relative relocation, and
# the object it is made from, whose is one against a symbol.
printf 'int value;\nint* const pointer = &value;\nvoid _start(void) { for (;;) {} }\n' >"$fixtures/program.c"
clang -fPIE -c -o "$fixtures/program.o" "$fixtures/program.c" &&
    clang -nostdlib -static-pie -o "$fixtures/program" "$fixtures/program.o" || {
    echo "release-comparisons-test: cannot build the program of the fixtures" >&2
    exit 1
}
expect pass "relative relocations only" no_symbol_relocations "$fixtures/program"
expect fail "a relocation against a symbol" no_symbol_relocations "$fixtures/program.o"

finish
