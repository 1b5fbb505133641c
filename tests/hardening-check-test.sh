#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks hardening-flags.sh, with hardened-program.sh, on small builds of
# this machine's own: one compiled and linked with all of Debian's hardening
# passes; one whose compile command lacks the stack protector, one linked
# without immediate binding and one that is no PIE each fail.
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
build no-stack-protector "$(printf '%s' "$compile_flags" | sed 's/-fstack-protector-strong//')" "$(debian LDFLAGS) -pie"
build no-immediate-binding "$compile_flags" "-Wl,-z,relro -pie"
build no-pie "$compile_flags" "$(debian LDFLAGS) -no-pie"

for case in hardened:pass no-stack-protector:fail no-immediate-binding:fail no-pie:fail; do
    name=${case%:*} verdict=${case#*:}
    sh "$here/hardening-flags.sh" "$work/$name" "$deb" "$triple" >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output"
done
finish
