#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Runs COMMAND with ALTSUM_EXPECTED_VARIANT set to the variant of sum's loop
# that this machine's CPU calls for: the widest of the VARIANTs built in that
# the CPU's own flags allow, as the kernel gives them in /proc/cpuinfo (where
# it leaves out what the OS does not enable, AVX-512's registers among them).
#
#   cpu-variant.sh VARIANT... -- COMMAND...
set -eu
built=
while [ "$1" != -- ]; do
    built="$built $1 "
    shift
done
shift
flags=" $(sed -n 's/^flags[[:space:]]*: //p' /proc/cpuinfo | head -n 1) "
expected=baseline
case $built in *" avx2 "*) case $flags in *" avx2 "*) expected=avx2 ;; esac ;; esac
case $built in *" avx512 "*) case $flags in *" avx512f "*) expected=avx512 ;; esac ;; esac
echo "cpu-variant: this CPU calls for $expected"
ALTSUM_EXPECTED_VARIANT=$expected exec "$@"
