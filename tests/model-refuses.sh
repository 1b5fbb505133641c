#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the CPU model that a row of the test matrix runs as refuses
# what the CPU's baseline lacks. PROBE (tests/beyond_baseline.cpp) must run
# to its end when it is asked for nothing, and die at its one instruction
# beyond the baseline when it is asked to run it: by SIGILL, or by SIGFPE
# where QEMU takes the instruction for one of a facility turned off (the
# vector facility on s390x).
#
#   model-refuses.sh COMMAND... PROBE
set -u
# QEMU writes the core of a program that a signal ends.
ulimit -c 0
"$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "model-refuses: the probe ended with $status without running the instruction beyond the baseline" >&2
    exit 1
fi
"$@" beyond 2>/dev/null
status=$?
case $status in
132) echo "model-refuses: the instruction beyond the baseline ended the probe with SIGILL" ;;
136) echo "model-refuses: the instruction beyond the baseline ended the probe with SIGFPE" ;;
0)
    echo "model-refuses: the model ran the instruction beyond the baseline: it takes what the baseline lacks" >&2
    exit 1
    ;;
*)
    echo "model-refuses: the probe ended with $status at the instruction beyond the baseline, not by SIGILL" >&2
    exit 1
    ;;
esac
