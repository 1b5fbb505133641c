#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the formatting of every C and C++ file and runs clang-tidy and
# cppcheck over them, and checks that every file of the source states its
# copyright and licence (reuse lint: in the file, or in .reuse/dep5); prints
# only what they find, and any finding fails.
# clang-tidy takes each file's flags from the compile databases of the test,
# bench and fuzz builds, which this configures first.
set -eu
cd "$(dirname "$0")/.."

for preset in test bench fuzz; do
    cmake --preset "$preset" >/dev/null
done
sources=$(git ls-files '*.c' '*.cpp' '*.h')

clang-format --dry-run --Werror $sources

reuse_log=$(mktemp)
reuse lint >"$reuse_log" 2>&1 || { cat "$reuse_log" >&2; rm -f "$reuse_log"; exit 1; }
rm -f "$reuse_log"

# clang-tidy tells how many warnings the compiler generated, findings or
# not; only its findings are shown. The files are checked in parallel, one
# per core.
tidy() {
    printf '%s\n' "$@" | grep -v '^-' | xargs -P "$(nproc)" -n 1 \
        clang-tidy --quiet $(printf '%s\n' "$@" | grep '^-') 2>"$tidy_log" || tidy_failed=1
    grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$tidy_log" >&2 || true
}
tidy_failed=0
tidy_log=$(mktemp)
trap 'rm -f "$tidy_log"' EXIT
# beyond_baseline.cpp is built only for a CPU of the table of Linux CPUs,
# from a header that its build writes; build/test has neither.
tidy -p=build/test src/*.cpp $(ls tests/*.cpp | grep -v '/beyond_baseline\.cpp$')
# Google Benchmark's registry keeps what RegisterBenchmark allocates, which
# the analyser takes for a leak.
tidy -p=build/bench --checks=-clang-analyzer-cplusplus.NewDeleteLeaks bench/*.c bench/*.cpp
tidy -p=build/fuzz fuzz/*.cpp

# useStlAlgorithm would turn plain loops into std::transform calls.
cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --library=googletest \
    --enable=warning,style,performance,portability --suppress=useStlAlgorithm \
    -I src -I bench src tests bench fuzz
exit "$tidy_failed"
