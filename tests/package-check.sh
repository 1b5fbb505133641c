#!/bin/sh
# Checks what ships: builds the Debian package, the tarball and the Windows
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
cmake --workflow --preset windows-package >/dev/null
for artifact in "$deb" "$tarball" "$zip"; do
    [ -f "$artifact" ] || fail "$artifact was not made"
done

step "the end-to-end suite against the program in the .deb"
dpkg-deb -x "$deb" "$work/deb"
"$e2e" --gtest_brief=1 lf "$work/deb/usr/bin/altsum"

step "lintian and mandoc"
lintian --fail-on error,warning "$deb"
mandoc -T lint doc/altsum.1

step "the hardening of the shipped ELF"
elf=$work/deb/usr/bin/altsum
readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "not a position-independent executable"
readelf -dW "$elf" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag"
readelf -dW "$elf" | grep -q 'BIND_NOW' || fail "no immediate binding (-z now)"
readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
nm -D "$elf" | grep -q '__[a-z]*_chk@' || fail "no fortified call among the imports"
# The binary is stripped: main is found where _start hands it to
# __libc_start_main, in the first lea into %rdi.
entry=$(readelf -hW "$elf" | awk '/Entry point address/ { print $4 }')
main=$(objdump -d --start-address="$entry" --stop-address=$((entry + 64)) "$elf" |
    sed -n 's/.*lea .*,%rdi *# *\([0-9a-f]*\).*/0x\1/p' | head -n 1)
[ -n "$main" ] || fail "cannot find main from the entry point"
objdump -d --start-address="$main" --stop-address=$((main + 4)) "$elf" |
    grep -q endbr64 || fail "main does not begin with endbr64"

step "the hardening, imports and resources of the .exe"
unzip -q "$zip" -d "$work/zip"
exe=$work/zip/altsum.exe
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    echo "$headers" | grep -q "^[[:space:]]*$flag\$" || fail "the .exe lacks $flag"
done
imports=$(echo "$headers" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "the .exe imports $imports"
resources=$(wrestool -l "$exe")
echo "$resources" | grep -q -- '--type=16 ' || fail "the .exe has no version resource"
echo "$resources" | grep -q -- '--type=24 ' || fail "the .exe has no manifest"

step "the .zip"
contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$contents" = "LICENSE README.md altsum.exe " ] || fail "the .zip holds $contents"
cmp "$exe" "$tested_exe" || fail "the .exe in the .zip is not the one the Wine tests ran"

step "two builds from two folders give the same bytes"
artifacts="build/release/altsum build/windows/altsum.exe $deb $tarball $zip"
for copy in first second; do
    git clone -q "$top" "$work/$copy"
    (
        cd "$work/$copy"
        for preset in release windows package windows-package; do
            cmake --workflow --preset "$preset" >/dev/null
        done
    )
done
for artifact in $artifacts; do
    cmp "$work/first/$artifact" "$work/second/$artifact" || fail "$artifact differs"
done
step "all checks passed"
