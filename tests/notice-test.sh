#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks packaging/notice.sh on small link maps, each of a link that takes
# files of this machine's own packages (its C library's start-up files and
# libc.so.6, libgcc.a, GoogleTest's libgtest.a), so that dpkg answers for
# them as it does for a real link: what each notice says, and its exit
# status, above all where it must fail.
#
#   notice-test.sh
set -u
test=notice-test
. "$(dirname "$0")/check-test-common.sh"
build=$work/build
mkdir -p "$build"
arch=$(dpkg --print-architecture)

# Each file as dpkg lists it, as the linker names it in a map.
owned() { dpkg -L "$1:$arch" | grep "/$2\$" | head -n 1; }
start_up_object=$(owned libc6-dev crti.o)
libc=$(owned libc6 'libc\.so\.6')
libc_nonshared=$(owned libc6-dev 'libc_nonshared\.a')
libgcc=$(g++ -print-libgcc-file-name)
libgtest=$(owned libgtest-dev 'libgtest\.a')
for file in "$start_up_object" "$libc" "$libc_nonshared" "$libgcc" "$libgtest"; do
    [ -n "$file" ] && [ -e "$file" ] || { echo "notice-test: a file of the fixtures is missing: '$file'" >&2; exit 1; }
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

# Runs notice.sh in FORMAT on the map CASE.map into CASE/, and checks that it
# exits STATUS.
notice() {
    case_name=$1 format=$2 status=$3
    sh "$here/../packaging/notice.sh" "$format" "$work/$case_name.map" "$build" usr/bin/altsum 1.0 \
        "$work/$case_name" >"$work/$case_name.out" 2>&1
    found=$?
    if [ "$found" -ne "$status" ]; then
        echo "notice-test: $case_name: expected notice.sh to exit $status, it exited $found, saying:" >&2
        sed 's/^/    /' "$work/$case_name.out" >&2
        failed=1
    fi
}
# Fails the case CASE unless FILE holds the line that the pattern matches.
expect_line() {
    grep -qE "$3" "$2" || {
        echo "notice-test: $1: $(basename "$2") has no line like: $3" >&2
        failed=1
    }
}

# A link that took a start-up object, archive members of libgcc and of
# glibc beyond its start-up files, and a shared library that --as-needed
# kept: each component is named with what the link took from it, the
# copyright file of its package and the licence texts that its row asks
# for; the shared library as what the program needs where it runs, which is
# no part of the download; the program's licences; and glibc's source as
# asked for, which the release then refuses to make without.
map "$work/linked.map" "$libgcc(cpuinfo.o)" "$libc_nonshared(atexit.oS)" -- libc.so.6 -- \
    "$start_up_object" "$libgcc" "$libc_nonshared" "$libc"
notice linked text 0
expect_line linked "$work/linked/NOTICE" '^GNU C Library start-up files [0-9]'
expect_line linked "$work/linked/NOTICE" '^  linked:   crti\.o$'
expect_line linked "$work/linked/NOTICE" '^  linked:   1 member of libc_nonshared\.a$'
expect_line linked "$work/linked/NOTICE" '^  run time: libc\.so\.6, from the system where the program runs'
expect_line linked "$work/linked/NOTICE" '^libgcc [0-9]'
expect_line linked "$work/linked/NOTICE" '^  linked:   1 member of libgcc\.a$'
expect_line linked "$work/linked/NOTICE" '^The copyright file of libgcc-12-dev'
expect_line linked "$work/linked/NOTICE" '^GPL-3 \(/usr/share/common-licenses/GPL-3\)$'
expect_line linked "$work/linked/licence" '^MIT AND LGPL-2\.1-or-later WITH GCC-exception-2\.0 AND LGPL-2\.1-or-later AND GPL-3\.0-or-later WITH GCC-exception-3\.1$'
expect_line linked "$work/linked/sources" '^glibc [0-9]'

# An input that no row of link-licences.txt covers stops the build, and is
# named.
map "$work/uncovered.map" "$libgtest(gtest-all.cc.o)" -- -- "$start_up_object"
notice uncovered text 1
expect_line uncovered "$work/uncovered.out" 'libgtest\.a\(gtest-all\.cc\.o\): an archive member of the Debian package libgtest-dev'

finish
