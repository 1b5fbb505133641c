#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Runs a group of GoogleTest tests in one process, as one CTest test, and
# fails it when it checked nothing:
#   - a run that fails is a failure, whatever else it printed;
#   - a run in which no test ran, or every test was skipped, is a failure
#     too: a filter that matches nothing, or a test program that cannot do
#     its work here, must not pass for a check;
#   - otherwise it passed.
#
#   run-gtest.sh COMMAND...
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
case $output in
*"[==========] 0 tests from"*)
    echo "run-gtest.sh: no test ran" >&2
    exit 1
    ;;
*"[  PASSED  ] 0 tests"*)
    echo "run-gtest.sh: every test was skipped: nothing was checked" >&2
    exit 1
    ;;
esac
exit 0
