#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that each program records the CPU it was built for as the line that
# `readelf -A` must show for the CPU's baseline (the table of Linux CPUs has
# it): a build that drifted past the baseline, to ARMv7 on armel or to V on
# RISC-V, says so here even where no instruction of ours shows it.
#
#   elf-attributes.sh ATTRIBUTE PROGRAM...
set -eu
expected=$1
shift
tag=${expected%%:*}
failed=0
for program in "$@"; do
    found=$(readelf -A "$program" | sed -n "s/^ *\($tag:.*\)/\1/p")
    if [ "$found" != "$expected" ]; then
        echo "elf-attributes: $program: expected \"$expected\", found \"$found\"" >&2
        failed=1
    fi
done
exit "$failed"
