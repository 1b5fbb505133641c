#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks packaging/notice.py on small link maps, each of a link that takes
# files of this machine's own packages (its C library's start-up files and
# libc.so.6, libgcc.a, ARM's musl's libc.a, GoogleTest's
# libgtest.a), so that dpkg answers for them as it does for a real link: what
# each notice and bill of materials says, and the exit status, above all
# where it must fail; and the packaging check's check of a bill of materials
# (bom-check.py) on them.
#
#   notice-test.sh
set -u
test=notice-test
. "$(dirname "$0")/check-test-common.sh"
build=$work/build
mkdir -p "$build"
arch=$(dpkg --print-architecture)

# Each file as dpkg lists it, as the linker names it in a map.
owned() { dpkg -L "$1" 2>/dev/null | grep "/$2\$" | head -n 1; }
start_up_object=$(owned "libc6-dev:$arch" crti.o)
libc=$(owned "libc6:$arch" 'libc\.so\.6')
libc_nonshared=$(owned "libc6-dev:$arch" 'libc_nonshared\.a')
libgcc=$(g++ -print-libgcc-file-name)
libgtest=$(owned "libgtest-dev:$arch" 'libgtest\.a')
arm_musl=$(owned musl-dev:armhf 'libc\.a')
for file in "$start_up_object" "$libc" "$libc_nonshared" "$libgcc" "$libgtest" "$arm_musl"; do
    [ -n "$file" ] && [ -e "$file" ] || {
        echo "notice-test: a file of the fixtures is missing: '$file' (.ci/run installs their packages)" >&2
        exit 1
    }
done

# A link map with the given archive members (ARCHIVE(MEMBER)), as-needed
# libraries (NAME), and loaded files (PATH): "map FILE MEMBERS -- NEEDED --
# LOADED".
map() {
    out=$1
    shift
    {
        echo "Archive member included to satisfy reference by file (symbol)"
        echo
        while [ "$1" != -- ]; do
            printf '%s\n                              %s/main.o (symbol)\n' "$1" "$build"
            shift
        done
        shift
        echo
        echo "As-needed library included to satisfy reference by file (symbol)"
        echo
        while [ "$1" != -- ]; do
            printf '%-30s%s/main.o (symbol)\n' "$1" "$build"
            shift
        done
        shift
        echo
        echo "Linker script and memory map"
        echo
        printf 'LOAD %s/main.o\n' "$build"
        for loaded in "$@"; do
            printf 'LOAD %s\n' "$loaded"
        done
    } >"$out"
}

# Runs notice.py in FORMAT on the map CASE.map into CASE/, with its bill of
# materials in CASE.cdx.json, and checks that it exits STATUS.
notice() {
    case_name=$1 format=$2 status=$3
    /usr/bin/python3 "$here/../packaging/notice.py" "$format" "$work/$case_name.map" "$build" \
        usr/bin/altsum 1.0 "$work/$case_name" "$work/$case_name.cdx.json" >"$work/$case_name.out" 2>&1
    found=$?
    if [ "$found" -ne "$status" ]; then
        echo "notice-test: $case_name: expected notice.py to exit $status, it exited $found, saying:" >&2
        sed 's/^/    /' "$work/$case_name.out" >&2
        failed=1
    fi
}
# Fails the case CASE unless FILE holds a line that the pattern matches.
expect_line() {
    grep -qE "$3" "$2" || {
        echo "notice-test: $1: $(basename "$2") has no line like: $3" >&2
        failed=1
    }
}
# Fails the case CASE where FILE holds a line that the pattern matches.
expect_no_line() {
    ! grep -nE "$3" "$2" >"$work/found-line" || {
        echo "notice-test: $1: $(basename "$2") has $(cat "$work/found-line")" >&2
        failed=1
    }
}
# Fails the case CASE unless its bill of materials is valid and names what
# its notice (NOTICE or copyright) names.
expect_bom() {
    /usr/bin/python3 "$here/bom-check.py" "$work/$1.cdx.json" "$work/$1/$2" >"$work/bom-check.out" 2>&1 || {
        echo "notice-test: $1: its bill of materials does not pass:" >&2
        sed 's/^/    /' "$work/bom-check.out" >&2
        failed=1
    }
}

# A link that took a start-up object, archive members of libgcc, and a
# shared library that --as-needed kept: each component is named with its
# version, its licence and what the link took from it; the shared library
# as what the program loads where it runs, no part of the download; what a
# copy must carry, and no text that only Debian has; the program's
# licences; the bill of materials, valid, naming the same.
map "$work/linked.map" "$libgcc(cpuinfo.o)" -- libc.so.6 -- "$start_up_object" "$libgcc" "$libc"
notice linked text 0
notice=$work/linked/NOTICE
expect_line linked "$notice" '^Redistributing$'
expect_line linked "$notice" 'must carry$'
expect_line linked "$notice" '^GNU C Library start-up files [0-9]'
expect_line linked "$notice" '^  licence:  LGPL-2\.1-or-later WITH GCC-exception-2\.0$'
expect_line linked "$notice" '^  linked:   crti\.o$'
expect_line linked "$notice" '^GNU C Library [0-9]'
expect_line linked "$notice" '^  run time: libc\.so\.6, loaded where the program runs'
expect_line linked "$notice" '^libgcc [0-9]'
expect_line linked "$notice" '^  licence:  GPL-3\.0-or-later WITH GCC-exception-3\.1$'
expect_line linked "$notice" '^  linked:   libgcc\.a: cpuinfo\.o$'
expect_line linked "$notice" 'GCC Runtime Library Exception, version 3\.1'
expect_no_line linked "$notice" '/usr/share/'
expect_line linked "$work/linked/licence" '^MIT AND LGPL-2\.1-or-later WITH GCC-exception-2\.0 AND GPL-3\.0-or-later WITH GCC-exception-3\.1$'
expect_bom linked NOTICE

# The same link, for a .deb: a copyright file in Debian's format, which
# points at the licences' texts that every Debian system has.
cp "$work/linked.map" "$work/linked_deb.map"
notice linked_deb debian 0
copyright=$work/linked_deb/copyright
expect_line linked_deb "$copyright" '^Files: usr/bin/altsum$'
expect_line linked_deb "$copyright" '^License: Expat and LGPL-2\.1\+ with GCC-2\.0 exception and GPL-3\+ with GCC-3\.1 exception$'
expect_line linked_deb "$copyright" '^License: GPL-3\+ with GCC-3\.1 exception$'
expect_line linked_deb "$copyright" '/usr/share/common-licenses/GPL-3\.$'
/usr/bin/python3 -c 'import sys; from debian.copyright import Copyright; Copyright(open(sys.argv[1]), strict=True)' \
    "$copyright" >"$work/dep5.out" 2>&1 || {
    echo "notice-test: linked_deb: the copyright file is not in Debian's format:" >&2
    sed 's/^/    /' "$work/dep5.out" >&2
    failed=1
}
expect_bom linked_deb copyright

# musl, under the MIT licence, with its copyright lines and its licence's
# text from its copyright file; ARM's memcpy apart, under the BSD 2-clause
# licence, with its own.
map "$work/musl.map" "$arm_musl(printf.lo)" "$arm_musl(memcpy.lo)" "$arm_musl(strlen.lo)" -- -- "$arm_musl"
notice musl text 0
notice=$work/musl/NOTICE
expect_line musl "$notice" '^musl [0-9]'
expect_line musl "$notice" '^  licence:  MIT$'
expect_line musl "$notice" '^musl.s memcpy for ARM [0-9]'
expect_line musl "$notice" '^  licence:  BSD-2-Clause$'
expect_line musl "$notice" '^  linked:   libc\.a: memcpy\.lo$'
expect_line musl "$notice" '^Copyright .*Rich Felker'
expect_line musl "$notice" '^Copyright 2008 The Android Open Source Project$'
expect_line musl "$notice" '^Permission is hereby granted, free of charge'
expect_line musl "$notice" '^2\. Redistributions in binary form must reproduce'
expect_line musl "$work/musl/licence" '^MIT AND BSD-2-Clause$'
expect_bom musl NOTICE

# The packaging check's check of a bill of materials (bom-check.py) passes
# it, with what the link took of each component's files; and fails one that
# is not valid CycloneDX, one that names another version than the notice,
# and one that leaves out a member that the link took. /bin/true stands for
# the program: it needs libc.so.6 alone.
bom_check() {
    verdict=$1 name=$2 bom=$3 reason=${4-}
    /usr/bin/python3 "$here/bom-check.py" "$bom" "$work/linked/NOTICE" --map "$work/linked.map" \
        --program /bin/true >"$work/bom-check.out" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/bom-check.out" "$reason"
}
edited_bom() {
    /usr/bin/python3 -c 'import json, sys
bom = json.load(open(sys.argv[1]))
exec(sys.argv[2])
json.dump(bom, open(sys.argv[3], "w"))' "$work/linked.cdx.json" "$1" "$work/$2.cdx.json"
}
bom_check pass "a bill of materials that follows the notice and the link" "$work/linked.cdx.json"
edited_bom 'bom["components"][0]["licenses"] = [{"license": {"id": "LGPL-2.1-or-later-ish"}}]' unknown_licence
bom_check fail "a bill of materials with a licence that SPDX lacks" "$work/unknown_licence.cdx.json" \
    "components/0/licenses: .*is not valid"
edited_bom 'bom["components"][0]["version"] = 2' numeric_version
bom_check fail "a bill of materials with a version that is a number" "$work/numeric_version.cdx.json" \
    "components/0/version: 2 is not of type 'string'"
edited_bom 'bom["components"][2]["version"] = "0.1"' other_version
bom_check fail "a bill of materials that names another version than the notice" "$work/other_version.cdx.json" \
    "names .*'libgcc 0\\.1'.*, the notice"
edited_bom 'bom["components"][2]["evidence"]["occurrences"] = [{"location": "libgcc.a(other.o)"}]' other_member
bom_check fail "a bill of materials that names another member than the link took" "$work/other_member.cdx.json" \
    "the link took \\['libgcc\\.a\\(cpuinfo\\.o\\)'\\] that it does not name"

# An input that no component of components.py claims stops the build, and
# is named; so does a part of glibc beyond its start-up files, whose terms
# would ask that glibc's source ship with the program.
map "$work/unclaimed.map" "$libgtest(gtest-all.cc.o)" -- -- "$start_up_object"
notice unclaimed text 1
expect_line unclaimed "$work/unclaimed.out" 'libgtest\.a\(gtest-all\.cc\.o\): from Debian.s libgtest-dev'
map "$work/glibc.map" "$libc_nonshared(atexit.oS)" -- -- "$start_up_object" "$libc_nonshared"
notice glibc text 1
expect_line glibc "$work/glibc.out" 'atexit\.oS.* of GNU C Library, whose terms would ask that its source ship'

finish
