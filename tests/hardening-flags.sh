#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks a Linux build of the program as Debian checks its packages
# (hardening=+all): every source of the program was compiled with the stack
# protector, fortify, format checks, position-independent code and the CPU's
# own control-flow protection, where Debian enables one (PROTECTION, from the
# table of Linux CPUs); and the program is hardened as hardened-program.sh
# checks. The compile commands are where a dropped flag shows: a program with
# no function that needs a canary looks the same with
# -fstack-protector-strong and without.
#
#   hardening-flags.sh BUILD_DIR TRIPLE [PROTECTION]
set -eu
dir=$1
triple=$2
protection=${3:-}
flags="-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security -fPI[CE] $protection"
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

sh "$(dirname "$0")/hardened-program.sh" "$dir/altsum" "$triple" $protection || failed=1
exit "$failed"
