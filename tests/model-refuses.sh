#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the CPU model that a row of the test matrix runs as refuses
# what the CPU's baseline lacks, and that the probe tests the instruction
# that the table of Linux CPUs means. Run by EMULATOR as BASELINE_MODEL,
# PROBE (tests/beyond_baseline.cpp) must run to its end when it is asked for
# nothing, and die at its one instruction beyond the baseline when it is
# asked to run it: by SIGILL, or by SIGFPE where QEMU takes the instruction
# for one of a facility turned off (the vector facility on s390x). Run as
# CAPABLE_MODEL, which has the instruction, it must run it to its end: an
# instruction that every model refuses (a mistyped encoding, say) would
# otherwise pass for one beyond the baseline.
#
#   model-refuses.sh PROBE BASELINE_MODEL CAPABLE_MODEL EMULATOR [OPTION...]
#
# runs EMULATOR -cpu MODEL OPTION... PROBE [beyond]
set -u
probe=$1
baseline_model=$2
capable_model=$3
shift 3
emulator=$1
shift
# QEMU writes the core of a program that a signal ends.
ulimit -c 0

fail() {
    echo "model-refuses: $*" >&2
    exit 1
}

"$emulator" -cpu "$baseline_model" "$@" "$probe"
status=$?
[ "$status" -eq 0 ] ||
    fail "as $baseline_model, the probe ended with $status without running the instruction beyond the baseline"

"$emulator" -cpu "$baseline_model" "$@" "$probe" beyond 2>/dev/null
status=$?
case $status in
132) echo "model-refuses: as $baseline_model, the instruction beyond the baseline ended the probe with SIGILL" ;;
136) echo "model-refuses: as $baseline_model, the instruction beyond the baseline ended the probe with SIGFPE" ;;
0) fail "$baseline_model ran the instruction beyond the baseline: it takes what the baseline lacks" ;;
*) fail "as $baseline_model, the probe ended with $status at the instruction beyond the baseline, not by SIGILL or SIGFPE" ;;
esac

"$emulator" -cpu "$capable_model" "$@" "$probe" beyond
status=$?
[ "$status" -eq 0 ] ||
    fail "as $capable_model, which has it, the instruction beyond the baseline ended the probe with $status: it is not the instruction that the table means"
echo "model-refuses: as $capable_model, the probe ran the instruction to its end"
