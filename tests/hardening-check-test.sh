#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks hardening-flags.sh, with hardened-program.sh, on small builds of
# this machine's own: one compiled and linked with all of Debian's hardening
# passes; one whose compile command lacks the stack protector, one without
# _FORTIFY_SOURCE, one linked without immediate binding, one without RELRO
# and one that is no PIE each fail, saying why.
#
#   hardening-check-test.sh
set -u
test=hardening-check-test
. "$(dirname "$0")/check-test-common.sh"
deb=$(dpkg --print-architecture)
triple=$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
debian() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
compile_flags="$(debian CXXFLAGS) $(debian CPPFLAGS) -fPIE"
printf 'int main() { return 0; }\n' >"$work/main.cpp"
g++ $compile_flags -c -o "$work/main.o" "$work/main.cpp"

# A build folder with the compile command of src/main.cpp that it names, and
# the program linked with LINK_FLAGS.
build() {
    dir=$work/$1
    mkdir -p "$dir"
    printf '[\n{\n  "directory": "%s",\n  "command": "c++ %s -c %s/src/main.cpp",\n  "file": "%s/src/main.cpp"\n}\n]\n' \
        "$dir" "$2" "$work" "$work" >"$dir/compile_commands.json"
    g++ $3 -o "$dir/altsum" "$work/main.o"
}
build hardened "$compile_flags" "$(debian LDFLAGS) -pie"
without() { printf '%s' "$compile_flags" | sed "s/$1//"; }
build no-stack-protector "$(without -fstack-protector-strong)" "$(debian LDFLAGS) -pie"
build no-fortify "$(without '-D_FORTIFY_SOURCE=[0-9]')" "$(debian LDFLAGS) -pie"
build no-immediate-binding "$compile_flags" "-Wl,-z,relro -pie"
build no-relro "$compile_flags" "-Wl,-z,norelro -Wl,-z,now -pie"
build no-pie "$compile_flags" "$(debian LDFLAGS) -no-pie"

# Each case, the verdict, and what a failure must say.
check() {
    sh "$here/hardening-flags.sh" "$work/$1" "$deb" "$triple" >"$work/output" 2>&1
    expect_verdict "$1" "$2" $? "$work/output" "${3-}"
}
check hardened pass
check no-stack-protector fail 'compiled without -fstack-protector-strong'
check no-fortify fail 'compiled without -D_FORTIFY_SOURCE=[0-9]'
check no-immediate-binding fail 'has no immediate binding'
check no-relro fail 'has no RELRO segment'
check no-pie fail 'is not position-independent'
finish
