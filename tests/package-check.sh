#!/bin/sh
# Checks what ships. Makes the release (packaging/release.sh) and checks each
# artifact that build/dist/SHA256SUMS names, for its CPU: the end-to-end
# suite against its program (installed with rpm for the RPMs; alone in an
# empty root for the static tarballs; under QEMU for other CPUs), its
# hardening, its files and modes, and lintian or rpmlint. Then the manual
# page, and two clones made differently that must give the same release.
#
# Run it as root (programs run under chroot, RPMs install into a root) after
# `cmake --workflow --preset test-all`, whose end-to-end suite, preload
# libraries, GCC build and Windows .exe it uses.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
version=$(sed -n 's/^project(altsum VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=build/dist
matrix=$top/build/test-all
e2e=$top/build/test/tests/e2e_tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package-check: $*" >&2
    exit 1
}
step() { echo "package-check: $*"; }

# What the checks need to know of each Linux CPU, by its Linux name: its
# Debian name, which is also the prefix of its presets (none for x86-64);
# how this machine runs its programs, dynamic and static; the row of the
# test matrix that built its preload library; its binutils; and the mark of
# its control-flow protection in the code, where Debian enables one.
cpu_facts() {
    protection=''
    case $1 in
    x86_64)
        deb_arch=amd64 presets='' run='' run_static=chroot row=release objdump=objdump
        protection='[[:space:]]endbr64$'
        ;;
    aarch64)
        deb_arch=arm64 triple=aarch64-linux-gnu qemu=qemu-aarch64
        protection='[[:space:]](paciasp|bti)\b'
        ;;
    armv7l) deb_arch=armhf triple=arm-linux-gnueabihf qemu=qemu-arm ;;
    armv5tel) deb_arch=armel triple=arm-linux-gnueabi qemu=qemu-arm ;;
    i686) deb_arch=i386 triple=i686-linux-gnu qemu=qemu-i386 ;;
    ppc64le) deb_arch=ppc64el triple=powerpc64le-linux-gnu qemu=qemu-ppc64le ;;
    s390x) deb_arch=s390x triple=s390x-linux-gnu qemu=qemu-s390x ;;
    mips64el) deb_arch=mips64el triple=mips64el-linux-gnuabi64 qemu=qemu-mips64el ;;
    riscv64) deb_arch=riscv64 triple=riscv64-linux-gnu qemu=qemu-riscv64 ;;
    *) fail "no facts for the CPU $1" ;;
    esac
    if [ "$1" != x86_64 ]; then
        presets=$deb_arch- run="$qemu -L /usr/$triple" run_static=$qemu row=$deb_arch
        objdump=$triple-objdump
    fi
}
cpu_of_deb_arch() {
    for cpu in x86_64 aarch64 armv7l armv5tel i686 ppc64le s390x mips64el riscv64; do
        cpu_facts "$cpu"
        [ "$deb_arch" = "$1" ] && { echo "$cpu"; return; }
    done
    fail "no CPU for the Debian architecture $1"
}

# The one artifact in SHA256SUMS whose name matches the pattern.
artifact() {
    name=$(awk '{ print $2 }' "$dist/SHA256SUMS" | grep -xE "$1") || fail "no artifact matches $1"
    echo "$dist/$name"
}

# The end-to-end suite against a program of this CPU: with "preload", a
# dynamic program, run as the CPU's programs run here, whose close of
# standard output is made to fail through the CPU's preload library; with
# "-", a static program, started by the command that follows.
e2e_suite() {
    cpu=$1
    preload=$2
    shift 2
    cpu_facts "$cpu"
    if [ "$preload" = - ]; then
        "$e2e" --gtest_brief=1 lf "$@"
    elif [ -z "$run" ]; then
        ALTSUM_E2E_FAILING_CLOSE_ENV=LD_PRELOAD=$matrix/$row/tests/libclose_fails.so \
            "$e2e" --gtest_brief=1 lf "$@"
    else
        ALTSUM_E2E_FAILING_CLOSE_ENV=QEMU_SET_ENV=LD_PRELOAD=$matrix/$row/tests/libclose_fails.so \
            "$e2e" --gtest_brief=1 lf $run "$@"
    fi
}

# A Linux program of this CPU: position-independent, full RELRO, immediate
# binding, and the CPU's control-flow protection in its code.
check_elf() {
    cpu_facts "$1"
    readelf -hW "$2" | grep -q 'Type:.*DYN' || fail "$2 is not position-independent"
    readelf -dW "$2" | grep -q 'FLAGS_1.*PIE' || fail "$2 has no PIE flag"
    readelf -dW "$2" | grep -q 'BIND_NOW' || fail "$2 has no immediate binding (-z now)"
    readelf -lW "$2" | grep -q 'GNU_RELRO' || fail "$2 has no RELRO segment"
    if [ -n "$protection" ]; then
        $objdump -d "$2" | grep -qE "$protection" || fail "$2 has no control-flow protection in its code"
    fi
}

build_release() {
    step "building the release"
    bash packaging/release.sh >/dev/null
}

# SHA256SUMS holds the right sums, and names every file in the folder and
# nothing else.
check_checksums() {
    step "SHA256SUMS"
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
    awk '{ print $2 }' "$dist/SHA256SUMS" | sort >"$work/listed"
    (cd "$dist" && ls | grep -vx SHA256SUMS | sort) >"$work/present"
    cmp -s "$work/listed" "$work/present" ||
        fail "SHA256SUMS and $dist differ: $(diff "$work/listed" "$work/present" | grep '^[<>]' | tr '\n' ' ')"
}

check_deb() {
    cpu=$(cpu_of_deb_arch "$1")
    package=$(artifact "altsum_${version}_$1\\.deb")
    step "$package"
    cpu_facts "$cpu"
    dpkg-deb -x "$package" "$work/deb-$1"
    e2e_suite "$cpu" preload "$work/deb-$1/usr/bin/altsum"
    dpkg-deb -f "$package" Depends | grep -q '^libc6 (>= [0-9.]*)' || fail "$package does not depend on libc6"
    lintian --pedantic --fail-on error,warning,info,pedantic "$package"
    check_elf "$cpu" "$work/deb-$1/usr/bin/altsum"
    sh tests/hardening-flags.sh "build/${presets}package"
    # man-db heads or foots the page with the program's name and version.
    MANWIDTH=80 man -l "$work/deb-$1/usr/share/man/man1/altsum.1.gz" 2>/dev/null |
        grep -q "altsum $version" || fail "the manual page of $package does not name altsum $version"
}

check_rpm() {
    cpu=$1
    package=$(artifact "altsum-$version-[0-9]+\\.$1\\.rpm")
    step "$package"
    rpm -qp --requires "$package" | grep -q '^libc\.so\.6(GLIBC_2\.[0-9]*)(64bit)$' ||
        fail "$package does not require a version of the C library"
    files=$(rpm -qlp "$package" | tr '\n' ' ')
    [ "$files" = "/usr/bin/altsum /usr/share/doc/altsum /usr/share/doc/altsum/LICENSE /usr/share/doc/altsum/README.md /usr/share/man/man1/altsum.1.gz " ] ||
        fail "$package holds $files"
    rpm -qp --changelog "$package" | grep -q "^\* .* - ${version}-1\$" ||
        fail "$package has no %changelog entry for ${version}-1"
    rpm -qpi "$package" | grep -qi 'example\.' && fail "$package names a placeholder: $(rpm -qpi "$package")"
    rpmlint -c packaging/rpm/rpmlint.toml "$package" >"$work/rpmlint.log" ||
        { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }
    grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log" ||
        { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }

    # Installed by rpm itself into an empty root (the C library it needs is
    # not there, hence --nodeps), verified, run, and erased without a trace.
    root=$work/rpm-root-$1
    mkdir "$root"
    rpm_in_root() { rpm --root "$root" "$@" 2>&1 | grep -v '^rpm: .*\(Alien\|what you are doing\)' || true; }
    rpm_in_root --initdb
    rpm_in_root -i --nodeps --ignorearch "$package"
    [ -x "$root/usr/bin/altsum" ] || fail "rpm did not install $package"
    rpm --root "$root" -V --nodeps altsum || fail "rpm -V finds the installed $package changed"
    cpu_facts "$cpu"
    e2e_suite "$cpu" preload "$root/usr/bin/altsum"
    rpm_in_root -e --nodeps altsum
    left=$(cd "$root" && find . ! -type d ! -path './root/.rpmdb/*' ! -path './var/lib/rpm/*')
    [ -z "$left" ] || fail "erasing $package left $left"
    for file in $(rpm -qlp "$package"); do
        [ ! -e "$root$file" ] || fail "erasing $package left $file"
    done
}

check_tarball() {
    cpu=$1
    tarball=$(artifact "altsum-$version-$1-linux\\.tar\\.gz")
    step "$tarball"
    cpu_facts "$cpu"
    name=$(basename "$tarball" .tar.gz)
    tar -xzf "$tarball" -C "$work"
    program=$work/$name/bin/altsum
    # A static PIE where the C library has its start-up file, and otherwise
    # a plain static program, with RELRO still.
    if readelf -hW "$program" | grep -q 'Type:.*DYN'; then
        check_elf "$cpu" "$program"
    else
        readelf -hW "$program" | grep -q 'Type:.*EXEC' || fail "$program is not an executable"
        readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "$program has no RELRO segment"
    fi
    readelf -lW "$program" | grep -q 'INTERP' && fail "$program has a program interpreter"
    readelf -dW "$program" | grep -q 'NEEDED' && fail "$program needs a shared library"
    # Alone in an otherwise empty root: entered with chroot, or run by the
    # emulator with no sysroot. A static program cannot take a preloaded
    # library, so the case of the failing close is skipped.
    mkdir "$work/root-$name"
    cp "$program" "$work/root-$name/altsum"
    if [ "$run_static" = chroot ]; then
        e2e_suite "$cpu" - chroot "$work/root-$name" /altsum
    else
        e2e_suite "$cpu" - $run_static "$work/root-$name/altsum"
    fi
}

check_zip() {
    zip=$(artifact "altsum-$version-$1-windows\\.zip")
    step "$zip"
    folder=altsum-$version-$1-windows
    contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
    [ "$contents" = "$folder/LICENSE $folder/README.md $folder/altsum.exe " ] || fail "$zip holds $contents"
    unzip -q "$zip" -d "$work/zip"
    exe=$work/zip/$folder/altsum.exe
    cmp "$exe" "$matrix/windows/altsum.exe" || fail "the .exe in $zip is not the one the Wine tests ran"
    headers=$(x86_64-w64-mingw32-objdump -p "$exe")
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        echo "$headers" | grep -q "^[[:space:]]*$flag\$" || fail "the .exe lacks $flag"
    done
    echo "$headers" | grep -q 'Time/Date.*1970' || fail "the .exe has a time stamp"
    imports=$(echo "$headers" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
    [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "the .exe imports $imports"
    # The stack's alignment: see cmake/clang-mingw-w64-x86_64.cmake.
    if x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$exe" |
        grep -E 'vmov(dqa|dqa32|dqa64|aps|apd) .*%[yz]mm' | grep -qE '\(%r[sb]p\)'; then
        fail "the .exe moves a wide vector to or from the stack with an aligned move"
    fi
    resources=$(wrestool -l "$exe")
    echo "$resources" | grep -q -- '--type=16 ' || fail "the .exe has no version resource"
    echo "$resources" | grep -q -- '--type=24 ' || fail "the .exe has no manifest"
}

# The commit's tracked files under one folder; unpacked, with no git, it
# builds as a clone does. (Its tests need nothing of git either; CI runs them
# in a clone.)
check_source_archive() {
    archive=$(artifact "altsum-$version\\.tar\\.gz")
    step "$archive"
    git ls-files | sed "s|^|altsum-$version/|" | sort >"$work/tracked"
    tar -tzf "$archive" | grep -v '/$' | sort >"$work/archived"
    cmp -s "$work/tracked" "$work/archived" ||
        fail "$archive differs from the tracked files: $(diff "$work/tracked" "$work/archived" | grep '^[<>]' | tr '\n' ' ')"
    tar -xzf "$archive" -C "$work"
    (cd "$work/altsum-$version" && [ ! -e .git ] &&
        cmake --workflow --preset release >"$work/source-release.log" 2>&1) ||
        { tail -n 30 "$work/source-release.log"; fail "the unpacked $archive does not build"; }
}

check_manual_page() {
    step "the manual page"
    mandoc -T lint build/package/altsum.1
}

# GCC's build shows that _FORTIFY_SOURCE is given (see cmake/hardening.cmake
# on why Clang's has no fortified call).
check_fortify() {
    step "fortified calls in GCC's build"
    nm -D "$matrix/release-gcc/altsum" | grep -q '__[a-z]*_chk@' ||
        fail "no fortified call among the imports of GCC's build"
}

# Directories 0755, files 0644, programs 0755: nothing else, whatever the
# umask of whoever built them.
check_modes() {
    step "the modes in every archive"
    for name in $(awk '{ print $2 }' "$dist/SHA256SUMS"); do
        case $name in
        *.deb)
            dpkg-deb -c "$dist/$name"
            ar tv "$dist/$name" | grep -qv '^rw-r--r-- ' && fail "$name has members whose mode is not 0644"
            ;;
        *.rpm) rpm -qlvp "$dist/$name" ;;
        *.zip) zipinfo "$dist/$name" | grep -E '^[-d]' ;;
        *.tar.gz) tar -tvzf "$dist/$name" ;;
        esac
    done | awk '{ print $1 }' | grep -vxE 'drwxr-xr-x|-rw-r--r--|-rwxr-xr-x' >"$work/modes" &&
        fail "unexpected modes: $(sort -u "$work/modes" | tr '\n' ' ')"
    return 0
}

check_reproducible() {
    step "two clones, made differently, give the same release"
    first=$work/first
    second=$work/a/deeper/path/for/the/second
    git clone -q "$top" "$first"
    git clone -q "$top" "$second"
    (cd "$first" && umask 022 && TZ=UTC LC_ALL=C bash packaging/release.sh >/dev/null)
    (cd "$second" && umask 077 && TZ=Pacific/Auckland LC_ALL=C.UTF-8 bash packaging/release.sh >/dev/null)
    cmp "$first/$dist/SHA256SUMS" "$second/$dist/SHA256SUMS" ||
        { diff "$first/$dist/SHA256SUMS" "$second/$dist/SHA256SUMS" >&2; fail "the clones' releases differ"; }
    lintian --pedantic --fail-on error,warning,info,pedantic "$second/$dist"/*.deb
}

main() {
    [ -x "$e2e" ] && [ -f "$matrix/windows/altsum.exe" ] || fail "run cmake --workflow --preset test-all first"
    build_release
    check_checksums
    for name in $(awk '{ print $2 }' "$dist/SHA256SUMS"); do
        case $name in
        *.deb) arch=${name##*_} && check_deb "${arch%.deb}" ;;
        *.rpm) arch=${name%.rpm} && check_rpm "${arch##*.}" ;;
        *-linux.tar.gz) cpu=${name%-linux.tar.gz} && check_tarball "${cpu##*-}" ;;
        *-windows.zip) cpu=${name%-windows.zip} && check_zip "${cpu##*-}" ;;
        "altsum-$version.tar.gz") check_source_archive ;;
        *) fail "no check for $name" ;;
        esac
    done
    check_manual_page
    check_fortify
    check_modes
    check_reproducible
    step "all checks passed"
}

main
