# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# What the tests of the project's checks (tests/*-test.sh) share; sourced,
# with $test set to the test's name. Gives $here, the tests' folder; $work,
# a folder of the test's own, removed however it ends; expect_verdict;
# expect_failure; and finish, which ends the test with its outcome.
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect_verdict CASE VERDICT STATUS OUTPUT [REASON]
# A check, run on the case CASE, exited STATUS, saying what the file OUTPUT
# holds; VERDICT says whether it had to pass or fail, and REASON, an
# extended regular expression, what a failure must say: the fault that the
# case puts in, not any failure.
expect_verdict() {
    case $2:$3 in
    pass:0) ;;
    fail:[1-9]*)
        if [ -n "${5-}" ] && ! grep -qE -- "$5" "$4"; then
            echo "$test: $1: the check failed, but not saying $5; it said:" >&2
            sed 's/^/    /' "$4" >&2
            failed=1
        fi
        ;;
    *)
        echo "$test: $1: expected the check to $2; it exited $3, saying:" >&2
        sed 's/^/    /' "$4" >&2
        failed=1
        ;;
    esac
}

# expect_failure REASON NAME CHECK ARGUMENTS...
# For a test whose expect runs CHECK on the case NAME and passes $reason to
# expect_verdict: the check must fail, saying REASON.
expect_failure() {
    reason=$1
    shift
    expect fail "$@"
    reason=
}

finish() {
    [ "$failed" -eq 0 ] && echo "$test: every case as expected"
    exit "$failed"
}
