#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks a dynamic Linux program as Debian's hardening leaves one: a PIE,
# with full RELRO and immediate binding, and the marks of the CPU's
# control-flow protection in its code, where Debian enables one (PROTECTION,
# from the table of Linux CPUs): endbr64 wherever an indirect branch may land
# on x86-64; on arm64 both the signing of return addresses (paciasp) and the
# landing pads of branch target identification (bti).
#
#   hardened-program.sh PROGRAM TRIPLE [PROTECTION]
set -eu
program=$1
triple=$2
protection=${3:-}
failed=0
fail() {
    echo "hardened-program: $program $*" >&2
    failed=1
}

readelf -hW "$program" | grep -q 'Type:.*DYN' || fail "is not position-independent"
readelf -dW "$program" | grep -q 'FLAGS_1.*PIE' || fail "has no PIE flag"
readelf -dW "$program" | grep -q 'BIND_NOW' || fail "has no immediate binding (-z now)"
readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "has no RELRO segment"

case $protection in
-fcf-protection) marks=endbr64 ;;
-mbranch-protection=*) marks="paciasp bti" ;;
'') marks= ;;
*) fail "has a control-flow protection, $protection, whose marks this does not know" ;;
esac
if [ -n "$marks" ]; then
    mnemonics=$("$triple-objdump" -d "$program" | awk -F'\t' 'NF >= 3 { split($3, word, " "); print word[1] }' | sort -u)
    for mark in $marks; do
        printf '%s\n' "$mnemonics" | grep -qx "$mark" || fail "has no $mark in its code ($protection)"
    done
fi
exit "$failed"
