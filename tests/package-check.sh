#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks what ships. Makes the release (packaging/release.sh) and checks that
# build/dist holds exactly the files that the table of Linux CPUs and
# Windows's build call for, and each of them for its CPU: that its programs
# are, byte for byte, those that the test matrix ran as that CPU's baseline;
# their hardening and linking; its files, modes and fields; its notice and
# licences, against the link of its program; and lintian or rpmlint; the
# Windows installer's tables, and what it does when installed under Wine.
# Then the manual page, and a clone made differently that must give the same
# release.
#
# Run it as root (RPMs install into a root) after
# `cmake --workflow --preset test-all`, whose programs it compares with.
# (--packages and --others are for its own use: it runs itself with them to
# check the release's downloads in two streams.)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# The oldest C library that the README promises the packages run with.
libc=$(sed -n 's/.*`libc6 (>= \([0-9.]*\))`.*/\1/p' README.md)
dist=build/dist
# Where the test matrix builds its rows (tests/matrix.cmake).
matrix=$top/build/test-all
# The musl that every tarball's program links: that of this machine's own
# musl-dev (cmake/musl.cmake).
musl_version=$(dpkg-query -W -f='${source:Version}' "musl-dev:$(dpkg --print-architecture)")
work=$(mktemp -d)
clone_release=
streams=
trap '[ -z "$clone_release" ] || kill -- -"$clone_release" 2>/dev/null; for stream in $streams; do kill -- -"$stream" 2>/dev/null || true; done; rm -rf "$work"' EXIT

fail() {
    printf 'package-check: %s\n' "$*" >&2
    exit 1
}
. tests/release-comparisons.sh
step() { printf 'package-check: %s\n' "$*"; }

# Sets the columns of the CPU's row of the table as shell variables (deb,
# triple, processor, rpm, protection, musl, ...).
cpu_row() {
    eval "$(sh cmake/linux-cpus.sh row "$1" "$2")" || fail "no CPU whose $1 is $2"
}

# What the release's builds know (cmake/packaging.cmake writes it when they
# are configured): the version, the maintainer, the modes of the files in the
# downloads, and the name of each download that each build packs, all of
# which the release must hold, with its source archive. The builds are those
# of the CPUs of the table and Windows's.
read_facts() {
    expected_downloads=
    for platform in $(sh cmake/linux-cpus.sh column deb) windows; do
        facts=build/$platform/altsum-facts.sh
        [ -f "$facts" ] || fail "$facts is missing: the release did not build $platform"
        . "./$facts"
        expected_downloads="$expected_downloads $downloads"
    done
}

expected_release() {
    echo "$source_archive.tar.gz"
    printf '%s\n' $expected_downloads
}

# check_notice DOWNLOAD NOTICE MAP PROGRAM [--built DIR]
# A download's notice and its bill of materials (DOWNLOAD.cdx.json) follow
# the link of its program (MAP): the bill of materials is valid CycloneDX,
# names the components that the notice names, at their versions, and what
# the link took of each component's files (bom-check.py, whose --built
# names the folder of a component built here); the notice opens with what a
# copy must carry, and one outside a .deb points at nothing that only
# Debian has.
check_notice() {
    notice_download=$1 notice=$2 notice_map=$3 notice_program=$4
    shift 4
    /usr/bin/python3 tests/bom-check.py "$dist/$(basename "$notice_download").cdx.json" "$notice" \
        --map "$notice_map" --program "$notice_program" "$@" ||
        fail "$notice_download's bill of materials does not follow its notice or its program's link (above)"
    notice_for_a_copy "$notice_download" "$notice"
}

# A tarball's program links musl: its notice names musl at the version that
# this machine's musl-dev gives, and no part of glibc; and its link takes
# nothing of musl's iconv, whose Debian 12 version has an unfixed fault
# (CVE-2025-26519).
check_musl_notice() {
    names_musl_alone "$1" "$2" "$musl_version"
    links_no_iconv "$3"
}

# Each lintian override is limited to what it is about: it names, after its
# tag, the context that lintian gives, and a file in brackets must be one
# that the package holds.
check_overrides() {
    grep -v -e '^#' -e '^$' "$2" >"$work/overrides" || true
    dpkg-deb -c "$1" | awk '{ print $NF }' >"$work/override-listing"
    while read -r _ tag context; do
        [ -n "$context" ] || fail "$1 overrides $tag everywhere: its override names no file or context"
        case $context in
        "["*"]")
            file=${context#[}
            grep -qx "./${file%]}" "$work/override-listing" ||
                fail "$1 overrides $tag for ${file%]}, which it does not hold"
            ;;
        esac
    done <"$work/overrides"
}

build_release() {
    step "building the release"
    (umask 022 && TZ=UTC LC_ALL=C bash packaging/release.sh >/dev/null)
}

# SHA256SUMS holds the right sums, and names exactly the files the release
# must hold, which are the files in the folder.
check_checksums() {
    step "SHA256SUMS"
    expected_release >"$work/release-files"
    sums_list_exactly "$dist" "$work/release-files"
}

# Each check_ function takes a download's file name, and its CPU where it has
# one, by the name that its kind of download gives it. Each compares its
# programs with those that the test matrix ran last, so that a fault in the
# programs shows first as what it breaks.
check_deb() {
    cpu_row deb "$2"
    package=$dist/$1
    step "$package"
    dpkg-deb -c "$package" | awk '{ print $6 }' | LC_ALL=C sort >"$work/deb-listing"
    same_listing "$work/deb-listing" "$package" ./ ./usr/ ./usr/bin/ ./usr/bin/altsum ./usr/share/ \
        ./usr/share/doc/ ./usr/share/doc/altsum/ ./usr/share/doc/altsum/README.md \
        ./usr/share/doc/altsum/changelog.gz ./usr/share/doc/altsum/copyright \
        ./usr/share/lintian/ ./usr/share/lintian/overrides/ ./usr/share/lintian/overrides/altsum \
        ./usr/share/man/ ./usr/share/man/man1/ ./usr/share/man/man1/altsum.1.gz
    dpkg-deb -x "$package" "$work/deb-$2"
    program=$work/deb-$2/usr/bin/altsum
    mode_is "the program in $package" "$(dpkg-deb -c "$package" | awk '$NF == "./usr/bin/altsum" { print $1 }')" "$program_mode"
    sh tests/hardened-program.sh "$program" "$2" "$triple" $protection || fail "$program is not hardened"
    stripped "$program"
    check_notice "$package" "$work/deb-$2/usr/share/doc/altsum/copyright" "build/$2/altsum.map" "$program"
    check_overrides "$package" "$work/deb-$2/usr/share/lintian/overrides/altsum"
    sh tests/hardening-flags.sh "build/$2" "$2" "$triple" $protection
    depends=$(dpkg-deb -f "$package" Depends)
    [ "$depends" = "libc6 (>= $libc)" ] || fail "$package depends on $depends; the README says libc6 (>= $libc)"
    found=$(dpkg-deb -f "$package" Maintainer)
    [ "$found" = "$maintainer" ] || fail "$package is maintained by $found, not $maintainer"
    dpkg-deb -f "$package" >"$work/fields"
    no_placeholder "$package" "$work/fields" "$maintainer"
    # man-db heads or foots the page with the program's name and version.
    MANWIDTH=80 man -l "$work/deb-$2/usr/share/man/man1/altsum.1.gz" 2>/dev/null |
        grep -q "altsum $version" || fail "the manual page of $package does not name altsum $version"
    same_as_tested "$program" "$matrix/$2/altsum"
}

check_rpm() {
    cpu_row rpm "$2"
    package=$dist/$1
    step "$package"
    newest=$(rpm -qp --requires "$package" | sed -n 's/^libc\.so\.6(GLIBC_\([0-9.]*\))\((64bit)\)\{0,1\}$/\1/p' |
        sort -t. -k1,1n -k2,2n | tail -n 1)
    [ "$newest" = "$libc" ] || fail "$package requires glibc $newest; the README says $libc"
    rpm -qlp "$package" | LC_ALL=C sort >"$work/rpm-listing"
    same_listing "$work/rpm-listing" "$package" /usr/bin/altsum /usr/share/doc/altsum \
        /usr/share/doc/altsum/LICENSE /usr/share/doc/altsum/NOTICE /usr/share/doc/altsum/README.md \
        /usr/share/man/man1/altsum.1.gz
    mode_is "the program in $package" "$(rpm -qlvp "$package" | awk '$NF == "/usr/bin/altsum" { print $1 }')" "$program_mode"
    # Installs that leave documents out (rpm --excludedocs, dnf's
    # tsflags=nodocs) keep the files that the RPM marks as licences.
    rpm -qp --licensefiles "$package" | LC_ALL=C sort >"$work/rpm-licences"
    same_listing "$work/rpm-licences" "the licence files of $package" /usr/share/doc/altsum/LICENSE \
        /usr/share/doc/altsum/NOTICE
    found=$(rpm -qp --qf '%{BUILDHOST}' "$package")
    [ "$found" = reproducible ] || fail "$package was built on $found: its BUILDHOST must be reproducible, the same everywhere"
    found=$(rpm -qp --qf '%{LICENSE}' "$package")
    case $found in MIT | "MIT AND "*) ;; *) fail "$package's License is $found, which leaves out altsum's own, MIT" ;; esac
    release=$(rpm -qp --qf '%{VERSION}-%{RELEASE}' "$package")
    [ "${release%-*}" = "$version" ] || fail "$package is of version ${release%-*}, not $version"
    rpm -qp --changelog "$package" | grep -q "^\* .* $maintainer - $release\$" ||
        fail "$package has no %changelog entry for $release by $maintainer"
    found=$(rpm -qp --qf '%{PACKAGER}' "$package")
    [ "$found" = "$maintainer" ] || fail "$package is packaged by $found, not $maintainer"
    rpm -qpi "$package" >"$work/fields"
    no_placeholder "$package" "$work/fields" "$maintainer"
    rpmlint -c packaging/rpm/rpmlint.toml "$package" >"$work/rpmlint.log" ||
        { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }
    grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log" ||
        { cat "$work/rpmlint.log"; fail "rpmlint found problems"; }

    # Installed by rpm itself into an empty root (the C library it needs is
    # not there, hence --nodeps), verified, and erased without a trace.
    root=$work/rpm-root-$2
    mkdir "$root"
    rpm_in_root() { rpm --root "$root" "$@" 2>&1 | grep -v '^rpm: .*\(Alien\|what you are doing\)' || true; }
    rpm_in_root --initdb
    rpm_in_root -i --nodeps --ignorearch "$package"
    [ -x "$root/usr/bin/altsum" ] || fail "rpm did not install $package"
    rpm --root "$root" -V --nodeps altsum || fail "rpm -V finds the installed $package changed"
    stripped "$root/usr/bin/altsum"
    cp "$root/usr/bin/altsum" "$work/rpm-program-$2"
    check_notice "$package" "$root/usr/share/doc/altsum/NOTICE" "build/$deb/altsum.map" "$root/usr/bin/altsum"
    rpm_in_root -e --nodeps altsum
    left=$(cd "$root" && find . ! -type d ! -path './root/.rpmdb/*' ! -path './var/lib/rpm/*')
    [ -z "$left" ] || fail "erasing $package left $left"
    same_as_tested "$work/rpm-program-$2" "$matrix/$deb/altsum"
}

check_tarball() {
    cpu_row processor "$2"
    name=${1%.tar.gz}
    download=$dist/$1
    step "$download"
    tar -tzf "$download" | LC_ALL=C sort >"$work/tarball-listing"
    same_listing "$work/tarball-listing" "$download" "$name/bin/" "$name/bin/altsum" "$name/share/" \
        "$name/share/doc/" "$name/share/doc/altsum/" "$name/share/doc/altsum/LICENSE" \
        "$name/share/doc/altsum/NOTICE" "$name/share/doc/altsum/README.md" "$name/share/man/" \
        "$name/share/man/man1/" "$name/share/man/man1/altsum.1"
    mode_is "the program in $download" "$(tar -tvzf "$download" | awk -v p="$name/bin/altsum" '$NF == p { print $1 }')" \
        "$program_mode"
    tar -xzf "$download" -C "$work"
    notice=$work/$name/share/doc/altsum/NOTICE
    program=$work/$name/bin/altsum
    built=
    [ "$musl_from" = package ] || built="--built $(sh cmake/musl-from-source.sh "$musl" "$triple" "$baseline")"
    check_notice "$download" "$notice" "build/$deb/static/altsum.map" "$program" $built
    check_musl_notice "$download" "$notice" "build/$deb/static/altsum.map"
    mandoc -T lint "$work/$name/share/man/man1/altsum.1" || fail "mandoc finds faults in the manual page of $download"
    stripped "$program"
    readelf -lW "$program" | grep -q 'INTERP' && fail "$program has a program interpreter"
    readelf -dW "$program" | grep -q 'NEEDED' && fail "$program needs a shared library"
    file "$program" | grep -q 'static-pie linked' || fail "$program is not a static PIE: $(file -b "$program")"
    no_symbol_relocations "$program"
    no_relro "$program"
    strings -a "$program" | grep -qi glibc && fail "$program holds glibc's name: $(strings -a "$program" | grep -i glibc | head -n 3)"
    # The program's own code is a few KB; musl's parts, some tens.
    size=$(wc -c <"$program")
    [ "$size" -le 153600 ] || fail "$program has $size bytes, over 150 KB: what has its link taken in?"
    same_as_tested "$program" "$matrix/$deb/static/altsum"
}

check_zip() {
    folder=${1%.zip}
    zip=$dist/$1
    step "$zip"
    unzip -Z1 "$zip" | LC_ALL=C sort >"$work/zip-listing"
    same_listing "$work/zip-listing" "$zip" "$folder/LICENSE" "$folder/NOTICE" "$folder/README.md" \
        "$folder/altsum.exe"
    unzip -q "$zip" -d "$work/zip"
    check_notice "$zip" "$work/zip/$folder/NOTICE" build/windows/altsum.exe.map "$work/zip/$folder/altsum.exe"
    grep -q 'mingw_pformat' build/windows/altsum.exe.map &&
        fail "the .exe formats with MinGW-w64's printf, not msvcrt.dll's (mingw_pformat.o, in build/windows/altsum.exe.map)"
    exe=$work/zip/$folder/altsum.exe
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
    wrestool -l "$exe" | grep -q -- '--type=24 ' || fail "the .exe has no manifest"
    # The version resource's strings, in UTF-16: each name, then its value.
    wrestool -x --raw --type=16 "$exe" | strings -el -n 1 >"$work/version-resource" ||
        fail "the .exe has no version resource"
    for field in FileVersion ProductVersion; do
        found=$(sed -n "/^$field\$/{n;p;q}" "$work/version-resource")
        [ "$found" = "$version" ] || fail "the .exe's $field is \"$found\", not $version"
    done
    same_as_tested "$exe" "$matrix/windows/altsum.exe"
}

# The installer holds, in each scope's tree, the .zip's files, byte for
# byte; it is altsum's, of this version, by its upgrade code, for x64; it
# runs nothing of ours, appends to PATH, and refuses to replace a newer
# version, with a message. Then it is installed under Wine, as a user would
# (windows-install.sh), beside an installer of a lower version that the
# release's Windows build makes from the same files, for the upgrade.
check_msi() {
    msi=$dist/$1
    step "$msi"
    zip_folder=${1%.msi}
    unzip -q "$dist/$zip_folder.zip" -d "$work/msi-zip"
    files=$work/msi-zip/$zip_folder
    msi_holds_the_files "$msi" "$files"
    check_notice "$msi" "$files/NOTICE" build/windows/altsum.exe.map "$files/altsum.exe"
    msi_is "$msi" "$version" "$msi_upgrade_code"
    msi_runs_nothing_of_ours "$msi"
    msi_appends_to_path "$msi"
    message=$(msi_refuses_downgrades "$msi" "$version" "$msi_upgrade_code")
    step "$msi refuses a downgrade, saying: $message"
    older=0.0.1
    [ "$(printf '%s\n' "$version" "$older" | sort -V | head -n 1)" = "$older" ] && [ "$older" != "$version" ] ||
        fail "$older, the version of the installer that the upgrade starts from, is not lower than $version"
    cpack --config build/windows/CPackConfig.cmake -G External -R "$older" -B "$work/older-msi" \
        >"$work/older-msi.log" 2>&1 || { tail -n 30 "$work/older-msi.log"; fail "cpack could not make an installer of $older"; }
    mkdir "$work/installs"
    sh tests/windows-install.sh "$msi" "$work/older-msi/$1" "$files" "$work/installs" \
        "$top/build/test/tests/e2e_tests" || fail "the installer, installed under Wine, did not do as it should (above)"
}

# lintian, pedantic and with its informational tags, has nothing to say of
# any .deb. One run takes them all, in a third of the time of a run each;
# only when it finds something does a run each tell which package it is.
check_lintian() {
    step "lintian on every .deb"
    lintian --pedantic -I --fail-on error,warning,info,pedantic "$dist"/*.deb >"$work/lintian.log" 2>&1 &&
        ! grep -qv '^running with root privileges' "$work/lintian.log" && return 0
    for package in "$dist"/*.deb; do
        lintian --pedantic -I "$package" 2>&1 | grep -v '^running with root privileges' |
            sed "s|^|$package: |" >&2
    done
    fail "lintian has something to say of the packages"
}

# The commit's tracked files, byte for byte (but for the commit's time,
# which git archive writes into cmake/commit-time), under one folder.
# Unpacked inside another git repository, as distributions keep upstream
# sources, it builds as a clone does, and dates its manual page by its own
# commit, not the repository's: the page is the clone's, byte for byte.
check_source_archive() {
    archive=$dist/$source_archive.tar.gz
    step "$archive"
    mkdir "$work/committed"
    git archive --prefix="$source_archive/" HEAD | tar -x -C "$work/committed"
    enclosing=$work/enclosing
    git init -q "$enclosing"
    GIT_COMMITTER_DATE=2001-02-03T12:00:00Z git -C "$enclosing" -c user.name=packager \
        -c user.email=packager@localhost commit -q --allow-empty --date=2001-02-03T12:00:00Z -m packaging
    tar -xzf "$archive" -C "$enclosing"
    diff -rq "$work/committed/$source_archive" "$enclosing/$source_archive" >"$work/source-diff" ||
        fail "$archive is not the commit: $(tr "\n" " " <"$work/source-diff")"
    (cd "$enclosing/$source_archive" && [ ! -e .git ] &&
        cmake --workflow --preset release >"$work/source-release.log" 2>&1) ||
        { tail -n 30 "$work/source-release.log"; fail "the unpacked $archive does not build"; }
    cmp "$enclosing/$source_archive/build/release/altsum.1" build/windows/altsum.1 ||
        fail "the manual page built from $archive, inside another repository, is not the clone's: $(
            grep '^\.TH' "$enclosing/$source_archive/build/release/altsum.1")"
}

# GCC's build shows that _FORTIFY_SOURCE is given (see cmake/hardening.cmake
# on why Clang's has no fortified call).
check_fortify() {
    step "fortified calls in GCC's build"
    nm -D "$matrix/release-gcc/altsum" | grep -q '__[a-z]*_chk@' ||
        fail "no fortified call among the imports of GCC's build"
}

# Directories 0755, programs 0755 (in a download, every file in a bin
# folder), every other file 0644: nothing else, whatever the umask of whoever
# built them; the members of each .deb 0644. The source archive keeps the
# modes that git gives its files.
check_modes() {
    step "the modes in every archive"
    : >"$work/member-modes"
    for name in $(awk '{ print $2 }' "$dist/SHA256SUMS"); do
        case $name in
        "$source_archive.tar.gz") tar -tvzf "$dist/$name" | sed 's/^/source /' ;;
        *.deb)
            dpkg-deb -c "$dist/$name" | sed 's/^/download /'
            ar tv "$dist/$name" | awk -v deb="$name" '$1 != "rw-r--r--" { print deb ":" $NF, $1 }' >>"$work/member-modes"
            ;;
        *.rpm) rpm -qlvp "$dist/$name" | sed 's/^/download /' ;;
        *.zip) zipinfo "$dist/$name" | grep -E '^[-d]' | sed 's/^/download /' ;;
        *.tar.gz) tar -tvzf "$dist/$name" | sed 's/^/download /' ;;
        esac
    done | awk -v directory="d$(symbolic_mode "$directory_mode")" -v program="-$(symbolic_mode "$program_mode")" \
        -v file="-$(symbolic_mode "$file_mode")" '
        $2 ~ /^d/ { if ($2 != directory) print $2, $NF; next }
        $1 == "source" { if ($2 != "-rw-r--r--" && $2 != "-rwxr-xr-x") print $2, $NF; next }
        $NF ~ /\/bin\/[^\/]+$/ { if ($2 != program) print $2, $NF; next }
        $2 != file { print $2, $NF }
    ' >"$work/modes"
    [ ! -s "$work/modes" ] || fail "unexpected modes: $(sort -u "$work/modes" | tr '\n' ' ')"
    [ ! -s "$work/member-modes" ] || fail "members whose mode is not 0644: $(tr '\n' ' ' <"$work/member-modes")"
}

# A clone in another folder, under another umask, time zone and locale,
# gives the same release. The clone's release is made in a process group of
# its own, beside this tree's release and the other checks, and ended with
# them if one fails.
start_reproducible() {
    step "a clone, made differently, makes its release meanwhile"
    clone=$work/a/deeper/path/for/the/clone
    git clone -q "$top" "$clone"
    setsid sh -c 'cd "$1" && umask 077 && TZ=Pacific/Auckland LC_ALL=C.UTF-8 bash packaging/release.sh' \
        sh "$clone" >"$work/clone-release.log" 2>&1 &
    clone_release=$!
}

check_reproducible() {
    step "the clone's release is the same"
    status=0
    wait "$clone_release" || status=$?
    clone_release=
    [ "$status" -eq 0 ] || { tail -n 30 "$work/clone-release.log" >&2; fail "the clone's release failed"; }
    same_release "$dist" "$clone/$dist"
}

# check_downloads [-v] PATTERN
# Checks each download of the release whose name matches the grep -E
# PATTERN (with -v, each that does not), one after the other.
check_downloads() {
    for name in $(awk '{ print $2 }' "$dist/SHA256SUMS" | grep -E "$@"); do
        case $name in
        *.deb) arch=${name##*_} && check_deb "$name" "${arch%.deb}" ;;
        *.rpm) arch=${name%.rpm} && check_rpm "$name" "${arch##*.}" ;;
        *-linux.tar.gz) cpu=${name%-linux.tar.gz} && check_tarball "$name" "${cpu##*-}" ;;
        *-windows.zip) check_zip "$name" ;;
        *-windows.msi) check_msi "$name" ;;
        *.cdx.json) ;; # each with its download
        "$source_archive.tar.gz") check_source_archive ;;
        *) fail "no check for $name" ;;
        esac
    done
}

# The steps of a check run one at a time, so the downloads are checked in
# two streams side by side, the packages and the rest: each is this script
# again (--packages, --others), with a work folder of its own, in a process
# group of its own, ended with this one if this one fails. Each says what
# failed in its own messages; they are waited for in turn.
check_every_download() {
    for stream in --packages --others; do
        setsid sh "$top/tests/package-check.sh" "$stream" &
        streams="$streams $!"
    done
    for stream in $streams; do
        wait "$stream" || fail "a check of the downloads failed"
    done
    streams=
}

main() {
    [ -f "$matrix/windows/altsum.exe" ] && [ -x build/test/tests/e2e_tests ] ||
        fail "run cmake --workflow --preset test-all first"
    [ -n "$libc" ] || fail "README.md names no libc6 version"
    start_reproducible
    build_release
    read_facts
    check_checksums
    check_every_download
    check_fortify
    check_modes
    check_reproducible
    step "all checks passed"
}

# Each step on a line of its own, not joined by &&, under which set -e
# would not stop a failing check.
case ${1-} in
--packages)
    read_facts
    check_downloads '\.(deb|rpm)$'
    check_lintian
    ;;
--others)
    read_facts
    check_downloads -v '\.(deb|rpm)$'
    ;;
*) main ;;
esac
