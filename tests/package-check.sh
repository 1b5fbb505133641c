#!/bin/sh
# Checks what ships. Builds the release (packaging/release.sh), then:
#   - runs the end-to-end suite against the program of every Linux artifact:
#     the .debs and the .rpms unpacked, the static programs of the tarballs
#     in an otherwise empty root; arm64 under qemu-aarch64;
#   - lints the .debs (lintian), the .rpms (rpmlint) and the manual page;
#   - checks the hardening of every program, the .rpms' dependencies and
#     files, the modes in every archive, and the .zip's contents;
#   - makes the release again in two clones, in other folders, under umask
#     022 and 077, in two time zones and locales, and compares the bytes.
#
# Run it as root (the x86-64 static program is tested under chroot), after
# `cmake --workflow --preset test`, whose e2e_tests and preload library it
# uses and whose Windows build is the one the Wine tests passed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
version=$(sed -n 's/^altsum (\([^)]*\)).*/\1/p;q' packaging/debian/changelog)
dist=build/dist
deb=$dist/altsum_${version}_amd64.deb
arm64_deb=$dist/altsum_${version}_arm64.deb
rpm=$dist/altsum-${version}-1.x86_64.rpm
arm64_rpm=$dist/altsum-${version}-1.aarch64.rpm
tarball=$dist/altsum-${version}-x86_64-linux.tar.gz
arm64_tarball=$dist/altsum-${version}-aarch64-linux.tar.gz
zip=$dist/altsum-${version}-win64.zip
e2e=$top/build/test/tests/e2e_tests
tested_exe=build/test/windows/altsum.exe
arm64_sysroot=/usr/aarch64-linux-gnu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package-check: $*" >&2
    exit 1
}
step() { echo "package-check: $*"; }

[ -x "$e2e" ] && [ -f "$tested_exe" ] || fail "run cmake --workflow --preset test first"

# The end-to-end suite, with the close of standard output made to fail
# through the preload named first ("-" where none can reach the program).
e2e_suite() {
    close_fails=$1
    shift
    if [ "$close_fails" = "-" ]; then
        "$e2e" --gtest_brief=1 lf "$@"
    else
        ALTSUM_E2E_CLOSE_FAILS=$close_fails "$e2e" --gtest_brief=1 lf "$@"
    fi
}
native_close_fails=LD_PRELOAD=$top/build/test/tests/libclose_fails.so
arm64_close_fails=QEMU_SET_ENV=LD_PRELOAD=$top/build/test/arm64/tests/libclose_fails.so

step "building the release"
bash packaging/release.sh >/dev/null
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(ls "$dist" | wc -l)" -eq 8 ] || fail "$dist holds more than the release: $(ls "$dist")"

step "the end-to-end suite against the programs in the .debs"
dpkg-deb -x "$deb" "$work/deb"
e2e_suite "$native_close_fails" "$work/deb/usr/bin/altsum"
dpkg-deb -x "$arm64_deb" "$work/arm64-deb"
e2e_suite "$arm64_close_fails" qemu-aarch64 -L "$arm64_sysroot" "$work/arm64-deb/usr/bin/altsum"
for package in "$deb" "$arm64_deb"; do
    dpkg-deb -f "$package" Depends | grep -q '^libc6 (>= [0-9.]*)' ||
        fail "$package does not depend on libc6"
done

step "the end-to-end suite against the programs in the .rpms"
mkdir "$work/rpm" "$work/arm64-rpm"
rpm2cpio "$rpm" | (cd "$work/rpm" && cpio -idm --quiet)
rpm2cpio "$arm64_rpm" | (cd "$work/arm64-rpm" && cpio -idm --quiet)
e2e_suite "$native_close_fails" "$work/rpm/usr/bin/altsum"
e2e_suite "$arm64_close_fails" qemu-aarch64 -L "$arm64_sysroot" "$work/arm64-rpm/usr/bin/altsum"

# A static program cannot take a preloaded library, so the case of the
# failing close is skipped here.
step "the end-to-end suite against the static programs, each alone in a root"
for tarball_path in "$tarball" "$arm64_tarball"; do
    name=$(basename "$tarball_path" .tar.gz)
    tar -xzf "$tarball_path" -C "$work"
    mkdir "$work/root-$name"
    cp "$work/$name/bin/altsum" "$work/root-$name/altsum"
done
e2e_suite - chroot "$work/root-altsum-${version}-x86_64-linux" /altsum
e2e_suite - qemu-aarch64 "$work/root-altsum-${version}-aarch64-linux/altsum"

step "lintian, rpmlint and mandoc"
lintian --fail-on error,warning "$deb" "$arm64_deb"
rpmlint -c packaging/rpm/rpmlint.toml "$rpm" "$arm64_rpm" >"$work/rpmlint.log" ||
    { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }
grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log" ||
    { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }
# -W warning: mandoc's style notes include one on .Os naming the program and
# its version rather than a system, which the page does on purpose.
mandoc -T lint -W warning doc/altsum.1

step "the .rpms' dependencies and files"
for package in "$rpm" "$arm64_rpm"; do
    rpm -qp --requires "$package" | grep -q '^libc\.so\.6(GLIBC_2\.[0-9]*)(64bit)$' ||
        fail "$package does not require a version of the C library"
    files=$(rpm -qlp "$package" | tr '\n' ' ')
    [ "$files" = "/usr/bin/altsum /usr/share/doc/altsum /usr/share/doc/altsum/LICENSE /usr/share/doc/altsum/README.md /usr/share/man/man1/altsum.1.gz " ] ||
        fail "$package holds $files"
    rpm -qp --changelog "$package" | grep -q "^\* .* - ${version}-1\$" ||
        fail "$package has no %changelog entry for ${version}-1"
done

step "the modes in every archive"
# Directories 0755, files 0644, programs 0755: nothing else, whatever the
# umask of whoever built them.
{
    dpkg-deb -c "$deb"
    dpkg-deb -c "$arm64_deb"
    tar -tvzf "$tarball"
    tar -tvzf "$arm64_tarball"
    rpm -qlvp "$rpm"
    rpm -qlvp "$arm64_rpm"
    zipinfo "$zip" | grep -E '^[-d]'
} | awk '{ print $1 }' | grep -vxE 'drwxr-xr-x|-rw-r--r--|-rwxr-xr-x' >"$work/modes" &&
    fail "unexpected modes: $(sort -u "$work/modes" | tr '\n' ' ')"
for package in "$deb" "$arm64_deb"; do
    ar tv "$package" | grep -qv '^rw-r--r-- ' && fail "$package has members whose mode is not 0644"
done

# -fcf-protection puts endbr64 at every place an indirect branch may land;
# Debian 12's start-up files carry no IBT property, so no program linked
# with them is marked for the CPU to enforce it.
step "the hardening of the x86-64 programs"
check_relro_pie() {
    readelf -hW "$1" | grep -q 'Type:.*DYN' || fail "$1 is not position-independent"
    readelf -dW "$1" | grep -q 'FLAGS_1.*PIE' || fail "$1 has no PIE flag"
    readelf -dW "$1" | grep -q 'BIND_NOW' || fail "$1 has no immediate binding (-z now)"
    readelf -lW "$1" | grep -q 'GNU_RELRO' || fail "$1 has no RELRO segment"
}
elf=$work/deb/usr/bin/altsum
check_relro_pie "$elf"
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
static=$work/altsum-${version}-x86_64-linux/bin/altsum
check_relro_pie "$static"
objdump -d "$static" | grep -q endbr64 || fail "$static has no endbr64"

step "the hardening of the arm64 programs"
for elf in "$work/arm64-deb/usr/bin/altsum" "$work/altsum-${version}-aarch64-linux/bin/altsum"; do
    readelf -hW "$elf" | grep -q 'Machine:.*AArch64' || fail "$elf is not for AArch64"
    check_relro_pie "$elf"
    # Debian 12's arm64 start-up files carry no BTI property note, so the
    # linked program has none either: the code itself shows
    # -mbranch-protection.
    aarch64-linux-gnu-objdump -d "$elf" | grep -qE '\s(paciasp|bti)\b' ||
        fail "$elf has neither pointer authentication nor BTI"
done

step "the static programs need nothing of the system"
for elf in "$static" "$work/altsum-${version}-aarch64-linux/bin/altsum"; do
    readelf -lW "$elf" | grep -q 'INTERP' && fail "$elf has a program interpreter"
    readelf -dW "$elf" | grep -q 'NEEDED' && fail "$elf needs a shared library"
done

step "the hardening, imports and resources of the .exe"
unzip -q "$zip" -d "$work/zip"
exe=$work/zip/altsum.exe
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    echo "$headers" | grep -q "^[[:space:]]*$flag\$" || fail "the .exe lacks $flag"
done
echo "$headers" | grep -q 'Time/Date.*1970' || fail "the .exe has a time stamp"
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

step "two clones, made differently, give the same release"
first=$work/first
second=$work/a/deeper/path/for/the/second
git clone -q "$top" "$first"
git clone -q "$top" "$second"
(cd "$first" && umask 022 && TZ=UTC LC_ALL=C bash packaging/release.sh >/dev/null)
(cd "$second" && umask 077 && TZ=Pacific/Auckland LC_ALL=C.UTF-8 bash packaging/release.sh >/dev/null)
cmp "$first/$dist/SHA256SUMS" "$second/$dist/SHA256SUMS" ||
    { diff "$first/$dist/SHA256SUMS" "$second/$dist/SHA256SUMS" >&2; fail "the clones' releases differ"; }
lintian --fail-on error,warning "$second/$deb" "$second/$arm64_deb"
step "all checks passed"
