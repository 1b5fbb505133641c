#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the end-to-end suite's own limits on a program that hangs: that
# the suite fails it, and ends within the time it is given, ALTSUM_E2E_TIME_
# LIMIT, rather than leave CTest to stop it, saying only that it timed out;
# that each wait it reports lasted at most a quarter of that time; and that
# no process of the program is left behind. The stand-ins print the prompt
# or not, and sleep, each as a copy of sleep of its own, named for the test;
# the two runs go side by side, as they mostly wait.
#
#   e2e-limits-test.sh E2E_TESTS
set -u
test=e2e-limits-test
. "$(dirname "$0")/check-test-common.sh"
e2e_tests=$1
limit=8

# Runs the suite against the stand-in NAME, writing its output and, last,
# how many milliseconds it took and its exit status, into NAME.out.
run_suite() {
    started=$(date +%s%N)
    ALTSUM_E2E_TIME_LIMIT=$limit "$e2e_tests" glibc "$work/$1" >"$work/$1.out" 2>&1
    status=$?
    echo "took $((($(date +%s%N) - started) / 1000000)) $status" >"$work/$1.took"
}

for stand_in in silent prompt; do
    cp "$(command -v sleep)" "$work/$stand_in-sleep"
    {
        echo '#!/bin/sh'
        [ "$stand_in" = prompt ] && echo 'printf "Enter the value for n: "'
        echo "exec '$work/$stand_in-sleep' 3600"
    } >"$work/$stand_in"
    chmod +x "$work/$stand_in"
    run_suite "$stand_in" &
done
wait

for stand_in in silent prompt; do
    read -r _ took_ms status <"$work/$stand_in.took"
    expect_verdict "a program that hangs ($stand_in)" fail "$status" "$work/$stand_in.out" '^\[  FAILED  \]'
    if [ "$took_ms" -gt $((limit * 1000)) ]; then
        echo "$test: $stand_in: the suite took $took_ms ms, beyond its limit of $limit s" >&2
        failed=1
    fi
    longest=$(sed -n 's/.* for \([0-9]*\) ms$/\1/p' "$work/$stand_in.out" | sort -n | tail -n 1)
    if [ -z "$longest" ] || [ "$longest" -gt $((limit * 1000 / 4)) ]; then
        echo "$test: $stand_in: the longest wait the suite reports is ${longest:-none} ms; a quarter of $limit s is the most" >&2
        failed=1
    fi
    if pgrep -f "$work/$stand_in-sleep" >/dev/null; then
        echo "$test: $stand_in: the suite left the program running" >&2
        pkill -f "$work/$stand_in-sleep"
        failed=1
    fi
done
finish
