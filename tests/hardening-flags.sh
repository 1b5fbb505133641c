#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks a Linux build of the program as Debian checks its packages
# (hardening=+all): every source of the program was compiled with the stack
# protector, fortify, format checks, position-independent code and the CPU's
# own control-flow protection, where Debian enables one (PROTECTION, from the
# table of Linux CPUs), and the program was linked as a PIE with full
# RELRO and immediate binding. The compile commands are where a dropped flag
# shows: a program with no function that needs a canary looks the same
# with -fstack-protector-strong and without.
#
#   hardening-flags.sh BUILD_DIR [PROTECTION]
set -eu
dir=$1
program=$dir/altsum
flags="-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security -fPI[CE] ${2:-}"
failed=0
fail() {
    echo "hardening-flags: $*" >&2
    failed=1
}

commands=$dir/compile_commands.json
[ -f "$commands" ] || { echo "hardening-flags: $commands is missing" >&2; exit 1; }
# Each entry's "command" line comes before its "file" line.
awk '/"command":/ { command = $0 } /"file": ".*\/src\/[^"]*"/ { print command }' "$commands" \
    >"$dir/program-compile-commands"
[ -s "$dir/program-compile-commands" ] || fail "no compile command for src/ in $commands"
for flag in $flags; do
    if grep -v -e " $flag " "$dir/program-compile-commands" | grep -q .; then
        fail "compiled without $flag: $(grep -v -e " $flag " "$dir/program-compile-commands" |
            sed -n 's/.* -c \([^"]*\)".*/\1/p' | tr '\n' ' ')"
    fi
done

readelf -hW "$program" | grep -q 'Type:.*DYN' || fail "$program is not position-independent"
readelf -dW "$program" | grep -q 'FLAGS_1.*PIE' || fail "$program has no PIE flag"
readelf -dW "$program" | grep -q 'BIND_NOW' || fail "$program has no immediate binding (-z now)"
readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "$program has no RELRO segment"
exit "$failed"
