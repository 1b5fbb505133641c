#!/bin/sh
# Checks what ships: builds the Debian packages, the tarball and the Windows
# .zip, runs the end-to-end suite against the program unpacked from the .deb,
# lints the package and the manual page, checks the hardening of both
# programs and the .zip's contents, and builds everything a second time from
# another folder to compare the bytes.
#
# Run it after `cmake --workflow --preset test`, whose e2e_tests it uses and
# whose Windows build is the one the Wine tests passed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
version=$(sed -n 's/^altsum (\([^)]*\)).*/\1/p;q' packaging/debian/changelog)
deb=build/package/altsum_${version}_amd64.deb
arm64_deb=build/arm64-package/altsum_${version}_arm64.deb
tarball=build/package/altsum-${version}-Linux.tar.gz
zip=build/windows-package/altsum-${version}-win64.zip
e2e=build/test/tests/e2e_tests
tested_exe=build/test/windows/altsum.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package-check: $*" >&2
    exit 1
}
step() { echo "package-check: $*"; }

[ -x "$e2e" ] && [ -f "$tested_exe" ] || fail "run cmake --workflow --preset test first"

step "building the packages"
cmake --workflow --preset package >/dev/null
cmake --workflow --preset arm64-package >/dev/null
cmake --workflow --preset windows-package >/dev/null
for artifact in "$deb" "$arm64_deb" "$tarball" "$zip"; do
    [ -f "$artifact" ] || fail "$artifact was not made"
done

step "the end-to-end suite against the program in the .deb"
dpkg-deb -x "$deb" "$work/deb"
ALTSUM_E2E_CLOSE_FAILS=LD_PRELOAD=$top/build/test/tests/libclose_fails.so \
    "$e2e" --gtest_brief=1 lf "$work/deb/usr/bin/altsum"

step "the end-to-end suite against the program in the arm64 .deb, under qemu-aarch64"
dpkg-deb -x "$arm64_deb" "$work/arm64-deb"
ALTSUM_E2E_CLOSE_FAILS=QEMU_SET_ENV=LD_PRELOAD=$top/build/test/arm64/tests/libclose_fails.so \
    "$e2e" --gtest_brief=1 lf qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/arm64-deb/usr/bin/altsum"
dpkg-deb -f "$arm64_deb" Depends | grep -q '^libc6 (>= [0-9.]*)' ||
    fail "the arm64 .deb does not depend on libc6"

step "lintian and mandoc"
lintian --fail-on error,warning "$deb" "$arm64_deb"
mandoc -T lint doc/altsum.1

step "the hardening of the shipped ELF"
elf=$work/deb/usr/bin/altsum
readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "not a position-independent executable"
readelf -dW "$elf" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag"
readelf -dW "$elf" | grep -q 'BIND_NOW' || fail "no immediate binding (-z now)"
readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
readelf -p .comment build/package/altsum | grep -q clang || fail "not compiled by Clang"
# Clang 14 fortifies none of this program's calls with glibc 2.36: the
# printf family's checked forms need GCC's __builtin_va_arg_pack, and the
# program copies into no buffer. GCC's build shows that the flag is given.
cmake --workflow --preset release-gcc >/dev/null
nm -D build/release-gcc/altsum | grep -q '__[a-z]*_chk@' ||
    fail "no fortified call among the imports of GCC's build"
# The binary is stripped: main is found where _start hands it to
# __libc_start_main, in the first lea into %rdi.
entry=$(readelf -hW "$elf" | awk '/Entry point address/ { print $4 }')
main=$(objdump -d --start-address="$entry" --stop-address=$((entry + 64)) "$elf" |
    sed -n 's/.*lea .*,%rdi *# *\([0-9a-f]*\).*/0x\1/p' | head -n 1)
[ -n "$main" ] || fail "cannot find main from the entry point"
objdump -d --start-address="$main" --stop-address=$((main + 4)) "$elf" |
    grep -q endbr64 || fail "main does not begin with endbr64"

step "the hardening of the arm64 ELF"
elf=$work/arm64-deb/usr/bin/altsum
readelf -hW "$elf" | grep -q 'Machine:.*AArch64' || fail "the arm64 program is not for AArch64"
readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "the arm64 program is not position-independent"
readelf -dW "$elf" | grep -q 'FLAGS_1.*PIE' || fail "the arm64 program has no PIE flag"
readelf -dW "$elf" | grep -q 'BIND_NOW' || fail "the arm64 program has no immediate binding"
readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "the arm64 program has no RELRO segment"
# Debian 12's arm64 start-up files carry no BTI property note, so the linked
# program has none either: the code itself shows -mbranch-protection.
aarch64-linux-gnu-objdump -d "$elf" | grep -qE '\s(paciasp|bti)\b' ||
    fail "the arm64 program has neither pointer authentication nor BTI"

step "the hardening, imports and resources of the .exe"
unzip -q "$zip" -d "$work/zip"
exe=$work/zip/altsum.exe
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    echo "$headers" | grep -q "^[[:space:]]*$flag\$" || fail "the .exe lacks $flag"
done
imports=$(echo "$headers" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "the .exe imports $imports"
# Windows aligns the stack to 16 bytes only: a 32- or 64-byte vector may be
# moved there with an aligned move only in a frame that was realigned, and
# Clang keeps no such vector on the stack at all.
if x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$exe" |
    grep -E 'vmov(dqa|dqa32|dqa64|aps|apd) .*%[yz]mm' | grep -qE '\(%r[sb]p\)'; then
    fail "the .exe moves a wide vector to or from the stack with an aligned move"
fi
resources=$(wrestool -l "$exe")
echo "$resources" | grep -q -- '--type=16 ' || fail "the .exe has no version resource"
echo "$resources" | grep -q -- '--type=24 ' || fail "the .exe has no manifest"

step "the .zip"
contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$contents" = "LICENSE README.md altsum.exe " ] || fail "the .zip holds $contents"
cmp "$exe" "$tested_exe" || fail "the .exe in the .zip is not the one the Wine tests ran"

step "two builds from two folders give the same bytes"
artifacts="build/release/altsum build/arm64/altsum build/windows/altsum.exe
    $deb $arm64_deb $tarball $zip"
for copy in first second; do
    git clone -q "$top" "$work/$copy"
    (
        cd "$work/$copy"
        for preset in release arm64 windows package arm64-package windows-package; do
            cmake --workflow --preset "$preset" >/dev/null
        done
    )
done
for artifact in $artifacts; do
    cmp "$work/first/$artifact" "$work/second/$artifact" || fail "$artifact differs"
done
step "all checks passed"
