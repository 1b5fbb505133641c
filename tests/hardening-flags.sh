#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks a Linux build of the program for DEB, Debian's name of its
# architecture, against Debian's own hardening rather than against
# cmake/hardening.cmake: every source of the program was compiled with each
# hardening flag that dpkg-buildflags gives (DEB_BUILD_MAINT_OPTIONS=
# hardening=+all, in CXXFLAGS and CPPFLAGS, leaving out what is not
# hardening: -g, -O2, -ffile-prefix-map, -Wdate-time); with position-
# independent code where Debian's own <triple>-gcc makes it by default (it
# predefines __PIE__), and with -fcf-protection where it enables that
# (__CET__); and with PROTECTION, the project's own control-flow protection
# from the table of Linux CPUs. The program is then checked as
# hardened-program.sh checks it. The compile commands are where a dropped
# flag shows: a program with no function that needs a canary looks the same
# with -fstack-protector-strong and without.
#
#   hardening-flags.sh BUILD_DIR DEB TRIPLE [PROTECTION]
set -eu
dir=$1
deb=$2
triple=$3
protection=${4:-}
failed=0
fail() {
    echo "hardening-flags: $*" >&2
    failed=1
}

eval "$(DEB_HOST_ARCH=$deb DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh 2>/dev/null)"
debian_flags=
for flag in ${CXXFLAGS:-} ${CPPFLAGS:-}; do
    case $flag in
    -g | -O2 | -ffile-prefix-map=* | -Wdate-time) ;;
    *) debian_flags="$debian_flags $flag" ;;
    esac
done
[ -n "$debian_flags" ] || { echo "hardening-flags: dpkg-buildflags gives no hardening flag for $deb" >&2; exit 1; }
predefined=$("$triple-gcc" -dM -E -x c /dev/null)
case $predefined in *" __PIE__ "*) debian_flags="$debian_flags -fPI[CE]" ;; esac
case $predefined in *" __CET__ "*) debian_flags="$debian_flags -fcf-protection" ;; esac

commands=$dir/compile_commands.json
[ -f "$commands" ] || { echo "hardening-flags: $commands is missing" >&2; exit 1; }
# Each entry's "command" line comes before its "file" line.
awk '/"command":/ { command = $0 } /"file": ".*\/src\/[^"]*"/ { print command }' "$commands" \
    >"$dir/program-compile-commands"
[ -s "$dir/program-compile-commands" ] || fail "no compile command for src/ in $commands"
for flag in $debian_flags $protection; do
    if grep -v -e " $flag " "$dir/program-compile-commands" | grep -q .; then
        fail "compiled without $flag: $(grep -v -e " $flag " "$dir/program-compile-commands" |
            sed -n 's/.* -c \([^"]*\)".*/\1/p' | tr '\n' ' ')"
    fi
done

sh "$(dirname "$0")/hardened-program.sh" "$dir/altsum" "$deb" "$triple" $protection || failed=1
exit "$failed"
