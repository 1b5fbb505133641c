#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks a dynamic Linux program for DEB, Debian's name of its architecture,
# as Debian's own tools would build it with every hardening feature: each
# linker flag that dpkg-buildflags gives (DEB_BUILD_MAINT_OPTIONS=
# hardening=+all) has left its mark (-z relro a RELRO segment, -z now
# immediate binding); the program is a PIE where Debian's own <triple>-gcc
# builds one by default; and it carries the marks of the CPU's control-flow
# protection, PROTECTION, the project's own choice from the table of Linux
# CPUs: endbr64 wherever an indirect branch may land on x86-64; on arm64
# both the signing of return addresses (paciasp) and the landing pads of
# branch target identification (bti).
#
#   hardened-program.sh PROGRAM DEB TRIPLE [PROTECTION]
set -eu
program=$1
deb=$2
triple=$3
protection=${4:-}
failed=0
fail() {
    echo "hardened-program: $program $*" >&2
    failed=1
}

linker_flags=$(DEB_HOST_ARCH=$deb DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS 2>/dev/null)
[ -n "$linker_flags" ] || fail "cannot be checked: dpkg-buildflags gives no LDFLAGS for $deb"
for flag in $linker_flags; do
    case $flag in
    -Wl,-z,relro) readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "has no RELRO segment ($flag)" ;;
    -Wl,-z,now) readelf -dW "$program" | grep -q 'BIND_NOW' || fail "has no immediate binding ($flag)" ;;
    *) fail "cannot be checked for $flag, which dpkg-buildflags gives: this script knows no mark of it" ;;
    esac
done

if "$triple-gcc" -dM -E -x c /dev/null | grep -q '__PIE__'; then
    readelf -hW "$program" | grep -q 'Type:.*DYN' || fail "is not position-independent ($triple-gcc builds PIE)"
    readelf -dW "$program" | grep -q 'FLAGS_1.*PIE' || fail "has no PIE flag ($triple-gcc builds PIE)"
fi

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
