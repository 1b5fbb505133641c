#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks run-gtest.sh's verdicts on stand-in test programs that print what
# GoogleTest prints: a run passes only when it passed and checked something.
#
#   run-gtest-test.sh
set -u
test=run-gtest-test
. "$(dirname "$0")/check-test-common.sh"

# case                    the run's last lines                                      its status  verdict
while IFS='|' read -r name lines status verdict; do
    printf '#!/bin/sh\nprintf "%s\\n"\nexit %s\n' "$lines" "$status" >"$work/program"
    sh "$here/run-gtest.sh" sh "$work/program" >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output"
done <<'CASES'
tests that passed|[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 2 tests.|0|pass
some tests skipped|[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:|0|pass
a test that failed|[==========] 1 test from 1 test suite ran.\n[  FAILED  ] 1 test, listed below:|1|fail
no test ran|[==========] 0 tests from 0 test suites ran.\n[  PASSED  ] 0 tests.|0|fail
every test skipped|[==========] 2 tests from 1 test suite ran.\n[  PASSED  ] 0 tests.\n[  SKIPPED ] 2 tests, listed below:|0|fail
CASES
finish
