#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the program is built for Debian's baseline of its CPU, as
# Debian's own compiler for it, <triple>-gcc, defines that baseline, rather
# than as the table of Linux CPUs says: the attributes that `readelf -A`
# shows of the architecture or ISA, its extensions and the FP ABI must be
# those of an object that <triple>-gcc makes with its defaults (none, where
# the architecture records none); and the instructions that its
# configuration leaves out must be in none of them: with --with-madd4=no,
# MIPS's four-operand multiply-adds; with --with-lxc1-sxc1=no, its indexed
# floating-point loads and stores. A build that drifted past the baseline
# shows here even where the tests run it on a CPU model that takes what it
# drifted to. Every program given is checked: the dynamic one and the
# tarball's static one, which holds musl's code too.
#
#   baseline-attributes.sh TRIPLE PROGRAM...
set -eu
triple=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ARM's architecture, profile, FP and SIMD architectures and FP argument
# passing; MIPS's ISA, ISA extension, ASEs and FP ABI; RISC-V's ISA string.
attributes() {
    readelf -A "$1" | awk '
        /^ *Tag_(CPU_arch|CPU_arch_profile|FP_arch|Advanced_SIMD_arch|MVE_arch|ABI_VFP_args|RISCV_arch):/ {
            sub(/^ */, ""); print; next
        }
        /^(ISA|ISA Extension|FP ABI):/ { print; next }
        /^ASEs:/ { ases = 1; next }
        ases && /^\t/ { sub(/^\t/, ""); print "ASE: " $0; next }
        { ases = 0 }
    ' | LC_ALL=C sort
}

"$triple-gcc" -c -x c /dev/null -o "$work/reference.o"
attributes "$work/reference.o" >"$work/expected"

configuration=$("$triple-gcc" -v 2>&1)
left_out=
case $configuration in
*--with-madd4=no*) left_out="$left_out madd.s madd.d madd.ps msub.s msub.d msub.ps nmadd.s nmadd.d nmadd.ps nmsub.s nmsub.d nmsub.ps" ;;
esac
case $configuration in
*--with-lxc1-sxc1=no*) left_out="$left_out lwxc1 ldxc1 luxc1 swxc1 sdxc1 suxc1" ;;
esac

failed=0
for program in "$@"; do
    attributes "$program" >"$work/found"
    if ! cmp -s "$work/expected" "$work/found"; then
        echo "baseline: $program records other attributes than $triple-gcc's defaults (<, gcc's; >, the program's):" >&2
        diff "$work/expected" "$work/found" | grep '^[<>]' >&2
        failed=1
    fi
    if [ -n "$left_out" ]; then
        "$triple-objdump" -d "$program" | awk -F'\t' 'NF >= 3 { print $3 }' | sort -u >"$work/mnemonics"
        found=$(printf '%s\n' $left_out | grep -xFf - "$work/mnemonics" | tr '\n' ' ')
        if [ -n "$found" ]; then
            echo "baseline: $program holds instructions that $triple-gcc is configured to leave out: $found" >&2
            failed=1
        fi
    fi
done
exit "$failed"
