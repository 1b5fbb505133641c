#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the packaging check's comparisons (release-comparisons.sh) on small
# fixtures: each must pass on two that agree, and fail on two that differ.
#
#   release-comparisons-test.sh
set -u
test=release-comparisons-test
. "$(dirname "$0")/check-test-common.sh"
fixtures=$work/fixtures
mkdir -p "$fixtures"

# Runs a comparison in a shell of its own, whose fail ends it, and checks
# that it passes or fails as VERDICT says.
expect() {
    verdict=$1 name=$2
    shift 2
    (
        mkdir -p "$work/scratch"
        work=$work/scratch
        fail() {
            printf '%s\n' "$*"
            exit 1
        }
        . "$here/release-comparisons.sh"
        "$@"
    ) >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output" "${reason-}"
    reason=
}

# Two releases, the same, and one whose .deb differs.
release() {
    mkdir -p "$fixtures/$1"
    printf 'a package\n' >"$fixtures/$1/altsum_1.0_amd64.deb"
    printf '%s\n' "$2" >"$fixtures/$1/altsum-1.0.tar.gz"
    (cd "$fixtures/$1" && sha256sum -- * >SHA256SUMS)
}
release one 'the source'
release same 'the source'
release other 'another source'
expect pass "the same release" same_release "$fixtures/one" "$fixtures/same"
expect fail "a release that differs" same_release "$fixtures/one" "$fixtures/other"

printf 'altsum_1.0_amd64.deb\naltsum-1.0.tar.gz\n' >"$fixtures/expected"
printf 'altsum_1.0_amd64.deb\n' >"$fixtures/fewer"
expect pass "sums that list the release" sums_list_exactly "$fixtures/one" "$fixtures/expected"
expect fail "sums that list more than expected" sums_list_exactly "$fixtures/one" "$fixtures/fewer"
cp -r "$fixtures/one" "$fixtures/changed"
printf 'changed\n' >"$fixtures/changed/altsum_1.0_amd64.deb"
expect fail "sums that do not match" sums_list_exactly "$fixtures/changed" "$fixtures/expected"
cp -r "$fixtures/one" "$fixtures/extra"
printf 'stray\n' >"$fixtures/extra/stray"
expect fail "a file that the sums leave out" sums_list_exactly "$fixtures/extra" "$fixtures/expected"

printf 'program\n' >"$fixtures/shipped"
printf 'program\n' >"$fixtures/tested"
printf 'another program\n' >"$fixtures/other-program"
expect pass "the program that was tested" same_as_tested "$fixtures/shipped" "$fixtures/tested"
expect fail "a program that was not tested" same_as_tested "$fixtures/shipped" "$fixtures/other-program"

printf './usr/\n./usr/bin/altsum\n' >"$fixtures/listing"
expect pass "the listing expected" same_listing "$fixtures/listing" listing ./usr/ ./usr/bin/altsum
expect fail "a listing with a file more" same_listing "$fixtures/listing" listing ./usr/
expect fail "a listing with a file less" same_listing "$fixtures/listing" listing ./usr/ ./usr/bin/altsum ./x

printf 'LOAD /usr/lib/x86_64-linux-musl/libc.a\n/usr/lib/x86_64-linux-musl/libc.a(printf.lo)\n' >"$fixtures/clean.map"
printf '/usr/lib/x86_64-linux-musl/libc.a(iconv.lo)\n' >"$fixtures/iconv.map"
expect pass "a link without iconv" links_no_iconv "$fixtures/clean.map"
expect fail "a link with iconv" links_no_iconv "$fixtures/iconv.map"

# A static PIE, whose pointer to its own data is a relative relocation, and
# the object it is made from, whose is one against a symbol.
printf 'int value;\nint* const pointer = &value;\nvoid _start(void) { for (;;) {} }\n' >"$fixtures/program.c"
clang -fPIE -c -o "$fixtures/program.o" "$fixtures/program.c" &&
    clang -nostdlib -static-pie -Wl,-z,norelro -o "$fixtures/program" "$fixtures/program.o" &&
    clang -nostdlib -static-pie -Wl,-z,relro -o "$fixtures/relro-program" "$fixtures/program.o" || {
    echo "release-comparisons-test: cannot build the program of the fixtures" >&2
    exit 1
}
expect pass "relative relocations only" no_symbol_relocations "$fixtures/program"
expect fail "a relocation against a symbol" no_symbol_relocations "$fixtures/program.o"
expect pass "a static program without RELRO" no_relro "$fixtures/program"
expect_failure 'has a RELRO segment' "a static program with RELRO" no_relro "$fixtures/relro-program"

expect pass "a program of the mode expected" mode_is program -rwxr-xr-x 0755
expect_failure 'program has the mode -rw-r--r--, not -rwxr-xr-x' "a program that cannot be run" \
    mode_is program -rw-r--r-- 0755
cp "$fixtures/program" "$fixtures/stripped"
strip --remove-section=.comment "$fixtures/stripped"
expect pass "a stripped program" stripped "$fixtures/stripped"
clang -nostdlib -static-pie -Wl,-z,norelro -o "$fixtures/unstripped" "$fixtures/program.o"
expect_failure 'is not stripped' "a program with its symbols" stripped "$fixtures/unstripped"
printf 'Maintainer: Someone <someone@example.org>\nHomepage: https://altsum.test\n' >"$fixtures/fields"
printf 'Maintainer: Someone <someone@example.org>\nHomepage: https://example.com\n' >"$fixtures/placeholder-fields"
expect pass "fields without a placeholder" no_placeholder package "$fixtures/fields" "Someone <someone@example.org>"
expect_failure 'package has a placeholder: Homepage: https://example.com' "fields with a placeholder" \
    no_placeholder package "$fixtures/placeholder-fields" "Someone <someone@example.org>"

# Notices: one that says what a copy must carry, and a .deb's copyright file
# that does, in its Comment, and may point at Debian's licences; one that
# does not say it, one outside a .deb that points at Debian's licences; one
# that names musl alone, and one that names glibc's start-up files too.
mkdir -p "$fixtures/text" "$fixtures/deb" "$fixtures/unsaid" "$fixtures/debian-path" "$fixtures/glibc"
printf 'altsum 1.0\n\nRedistributing\n\nComponents\n\nmusl 1.2.3-1\n' >"$fixtures/text/NOTICE"
printf 'Format: x\nComment: Redistributing\n .\n See /usr/share/common-licenses/GPL-3.\n' >"$fixtures/deb/copyright"
printf 'altsum 1.0\n\nComponents\n\nmusl 1.2.3-1\n' >"$fixtures/unsaid/NOTICE"
printf 'Redistributing\n\nmusl 1.2.3-1\nSee /usr/share/common-licenses/MIT.\n' >"$fixtures/debian-path/NOTICE"
printf 'Redistributing\n\nmusl 1.2.3-1\nGNU C Library start-up files 2.36\n' >"$fixtures/glibc/NOTICE"
expect pass "a notice that says what a copy must carry" notice_for_a_copy tarball "$fixtures/text/NOTICE"
expect pass "a .deb's copyright file that says it" notice_for_a_copy deb "$fixtures/deb/copyright"
expect_failure "tarball's notice does not say what a copy must carry" "a notice that does not say it" \
    notice_for_a_copy tarball "$fixtures/unsaid/NOTICE"
expect_failure "tarball's notice points at what only Debian has: 4:See /usr/share/common-licenses/MIT" \
    "a notice that points at Debian's licences" notice_for_a_copy tarball "$fixtures/debian-path/NOTICE"
expect pass "a notice that names musl alone" names_musl_alone tarball "$fixtures/text/NOTICE" 1.2.3-1
expect_failure "tarball's notice does not name musl 1.2.4-1" "a notice that names another musl" \
    names_musl_alone tarball "$fixtures/text/NOTICE" 1.2.4-1
expect_failure "tarball's notice names a part of glibc" "a notice that names glibc" \
    names_musl_alone tarball "$fixtures/glibc/NOTICE" 1.2.3-1

# The installer, as cmake/msi-package.cmake makes it from a few staged files,
# and copies of it with a fault put in through the database's SQL.
msi_fixture=$work/msi
mkdir -p "$msi_fixture/staged"
for file in altsum.exe README.md LICENSE NOTICE; do
    printf 'the %s of the fixture\n' "$file" >"$msi_fixture/staged/$file"
done
upgrade_code=01234567-89AB-4CDE-8F01-23456789ABCD
SOURCE_DATE_EPOCH=1700000000 TZ=UTC0 cmake -D "CPACK_TEMPORARY_DIRECTORY=$msi_fixture/staged" \
    -D CPACK_PACKAGE_VERSION=1.0 -D "CPACK_TOPLEVEL_DIRECTORY=$msi_fixture" \
    -D "CPACK_PACKAGE_VENDOR=the altsum authors" -D "CPACK_PACKAGE_DESCRIPTION_SUMMARY=a fixture" \
    -D altsum_msi_file=sound.msi -D "altsum_msi_upgrade_code=$upgrade_code" -D "altsum_source=$here/.." \
    -P "$here/../cmake/msi-package.cmake" >"$work/msi-build.log" 2>&1 || {
    cat "$work/msi-build.log" >&2
    echo "release-comparisons-test: cannot make the installer of the fixtures" >&2
    exit 1
}
# faulty NAME SQL: a copy of the sound installer, changed by SQL.
faulty() {
    cp "$msi_fixture/sound.msi" "$msi_fixture/$1.msi"
    msibuild "$msi_fixture/$1.msi" -q "$2" || {
        echo "release-comparisons-test: cannot put the fault $1 into the installer" >&2
        exit 1
    }
}
faulty custom_action "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('Run', 34, 'UserFolder', 'altsum.exe')"
faulty file_left_out "DELETE FROM \`File\` WHERE \`File\` = 'MachineNotice'"
faulty path_set "UPDATE \`Environment\` SET \`Value\` = '[UserFolder]' WHERE \`Environment\` = 'UserPath'"
faulty path_prepended "UPDATE \`Environment\` SET \`Value\` = '[MachineFolder];[~]' WHERE \`Environment\` = 'MachinePath'"
faulty no_launch_condition "DELETE FROM \`LaunchCondition\`"
cp "$msi_fixture/sound.msi" "$msi_fixture/x86.msi"
msibuild "$msi_fixture/x86.msi" -s "altsum 1.0" "the altsum authors" "Intel;1033" "{$upgrade_code}"
cp -r "$msi_fixture/staged" "$msi_fixture/other-bytes"
printf 'another notice\n' >"$msi_fixture/other-bytes/NOTICE"
sound=$msi_fixture/sound.msi

expect pass "an installer of the .zip's files" msi_holds_the_files "$sound" "$msi_fixture/staged"
expect_failure 'holds other files than the .zip: < ProgramFiles64Folder.altsum.NOTICE' \
    "an installer that leaves a file out" msi_holds_the_files "$msi_fixture/file_left_out.msi" \
    "$msi_fixture/staged"
expect_failure 'files in Programs/altsum differ from the .zip' "an installer of other bytes" msi_holds_the_files "$sound" "$msi_fixture/other-bytes"
expect pass "the installer of this version" msi_is "$sound" 1.0 "$upgrade_code"
expect_failure 'ProductVersion is 1\.0, not 1\.1' "the installer of another version" msi_is "$sound" 1.1 "$upgrade_code"
expect_failure 'UpgradeCode is \{01234567-89AB-4CDE-8F01-23456789ABCD\}, not' \
    "an installer of another upgrade code" msi_is "$sound" 1.0 01234567-89AB-4CDE-8F01-23456789ABCE
expect_failure 'template is Intel;1033, not x64;1033' "an installer for 32-bit Windows" msi_is "$msi_fixture/x86.msi" 1.0 "$upgrade_code"
expect pass "an installer without custom actions" msi_runs_nothing_of_ours "$sound"
expect_failure 'has custom actions: Run' "an installer with a custom action" msi_runs_nothing_of_ours "$msi_fixture/custom_action.msi"
expect pass "an installer that appends to PATH" msi_appends_to_path "$sound"
expect_failure 'sets PATH rather than append to it: =-PATH=\[UserFolder\]' "an installer that sets PATH" \
    msi_appends_to_path "$msi_fixture/path_set.msi"
expect_failure 'sets PATH rather than append to it: =-\*PATH=\[MachineFolder\];\[~\]' \
    "an installer that puts its folder first on PATH" msi_appends_to_path "$msi_fixture/path_prepended.msi"
expect pass "an installer that refuses downgrades" msi_refuses_downgrades "$sound" 1.0 "$upgrade_code"
expect_failure 'no launch condition that refuses a newer version' "an installer that has no message for them" \
    msi_refuses_downgrades \
    "$msi_fixture/no_launch_condition.msi" 1.0 "$upgrade_code"

finish
