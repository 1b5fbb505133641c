#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Runs a group of GoogleTest tests in one process, as CTest test, and turns
# its outcome into CTest's terms:
#   - a run that fails is a failure, whatever else it printed;
#   - a run in which no test ran at all is a failure too;
#   - a run whose every test was skipped exits 77, which CTest is told to
#     report as skipped (SKIP_RETURN_CODE);
#   - otherwise it passed.
#
#   gtest-group.sh COMMAND...
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
case $output in
*"[==========] 0 tests from"*)
    echo "gtest-group.sh: no test ran" >&2
    exit 1
    ;;
*"[  PASSED  ] 0 tests"*"[  SKIPPED ]"*)
    exit 77
    ;;
esac
exit 0
