#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that each variant of sum's loop is compiled for its vector width:
# the baseline's code uses xmm registers and none wider, the AVX2 variant's
# ymm, the AVX-512 variant's zmm. A variant built without its -m flag still
# gives every right result, on every CPU; only its code shows the fault.
#
#   variant-code.sh OBJECT...   (the objects of a target with sum's variants)
set -eu
found=0
failed=0
for object in "$@"; do
    case $object in
    */sum_baseline.cpp.o) width=xmm wider='[yz]mm' ;;
    */sum_avx2.cpp.o) width=ymm wider=zmm ;;
    */sum_avx512.cpp.o) width=zmm wider='' ;;
    *) continue ;;
    esac
    found=$((found + 1))
    code=$(objdump -d --no-show-raw-insn "$object")
    if ! echo "$code" | grep -q "%$width"; then
        echo "variant-code: $object: expected $width instructions, found none" >&2
        failed=1
    fi
    if [ -n "$wider" ] && echo "$code" | grep -qE "%$wider"; then
        echo "variant-code: $object: has registers wider than $width:" >&2
        echo "$code" | grep -E "%$wider" | head -n 3 >&2
        failed=1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "variant-code: no variant among the objects: $*" >&2
    exit 1
fi
exit "$failed"
