#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the formatting of the C and C++ files and runs clang-tidy and
# cppcheck over them, and checks that every file of the source states its
# copyright and licence (reuse lint: in the file, or in .reuse/dep5); says
# which step and which file it is at, prints what they find, and any
# finding fails. clang-tidy takes each file's flags from the compile
# databases of the test, bench and fuzz builds, which this configures first.
#
#   lint.sh              every file (CI runs this)
#   lint.sh --changed    the C and C++ files changed since the merge base
#                        with main, committed or not, and the sources that
#                        include a changed header; reuse lint as ever
set -eu
cd "$(dirname "$0")/.."
say() { echo "lint: $*"; }

all=$(git ls-files '*.c' '*.cpp' '*.h')
case ${1-} in
--changed)
    base=$(git merge-base HEAD main)
    changed=$({ git diff --name-only "$base"; git ls-files --others --exclude-standard; } |
        grep -E '\.(c|cpp|h)$' | LC_ALL=C sort -u | while read -r file; do [ -f "$file" ] && echo "$file"; done)
    # A changed header is checked where it is compiled: in the sources that
    # include it.
    includers=$(for header in $(echo "$changed" | grep '\.h$'); do
        grep -l "#include \"$(basename "$header")\"" $all | grep -v '\.h$'
    done)
    sources=$(printf '%s\n' $changed $includers | grep -v '^$' | LC_ALL=C sort -u)
    ;;
'') sources=$all ;;
*)
    echo "usage: lint.sh [--changed]" >&2
    exit 2
    ;;
esac

say "configuring the test, bench and fuzz builds for their compile databases"
for preset in test bench fuzz; do
    cmake --preset "$preset" >/dev/null
done

if [ -z "$sources" ]; then
    say "no C or C++ file changed since the merge base with main"
else
    say "clang-format, on $(echo "$sources" | wc -l) files"
    clang-format --dry-run --Werror $sources
fi

say "reuse lint"
reuse_log=$(mktemp)
reuse lint >"$reuse_log" 2>&1 || { cat "$reuse_log" >&2; rm -f "$reuse_log"; exit 1; }
rm -f "$reuse_log"
[ -n "$sources" ] || exit 0

# clang-tidy tells how many warnings the compiler generated, findings or
# not; only its findings are shown. The files are checked in parallel, one
# per core, each named as it starts.
tidy() {
    database=$1
    shift
    [ $# -gt 0 ] || return 0
    printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} sh -c '
        echo "lint: clang-tidy $3"
        found=$(clang-tidy --quiet -p="$1" $2 "$3" 2>&1)
        status=$?
        printf "%s\n" "$found" | grep -v -e "^$" \
            -e "^[0-9]* warnings\{0,1\} \(and [0-9]* errors\{0,1\} \)\{0,1\}generated\.$" || true
        exit "$status"
    ' sh "$database" "$tidy_options" {} || tidy_failed=1
}
in_sources() { echo "$sources" | grep -E "$1" || true; }
tidy_failed=0
# beyond_baseline.cpp is built only for a CPU of the table of Linux CPUs,
# from a header that its build writes; build/test has neither.
tidy_options=
tidy build/test $(in_sources '^(src/.*\.cpp|tests/.*\.cpp)$' | grep -v '/beyond_baseline\.cpp$')
# Google Benchmark's registry keeps what RegisterBenchmark allocates, which
# the analyser takes for a leak.
tidy_options=--checks=-clang-analyzer-cplusplus.NewDeleteLeaks
tidy build/bench $(in_sources '^bench/.*\.(c|cpp)$')
tidy_options=
tidy build/fuzz $(in_sources '^fuzz/.*\.cpp$')

# useStlAlgorithm would turn plain loops into std::transform calls. The
# headers are checked where the sources include them.
compiled=$(in_sources '\.(c|cpp)$')
if [ -n "$compiled" ]; then
    say "cppcheck, on $(echo "$compiled" | wc -l) files"
    cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --library=googletest \
        --enable=warning,style,performance,portability --suppress=useStlAlgorithm \
        -I src -I bench $compiled
fi
exit "$tidy_failed"
