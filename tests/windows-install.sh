#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Installs the Windows installer under Wine as its users would, and checks
# what each step leaves: the files, the PATH, the program found through
# PATH, the entry under Installed apps (as Wine's uninstaller lists it), and
# nothing at all once it is removed. Each case runs in a new Wine prefix of
# its own, side by side, and ends the Wine server that it started, however
# it ends. Wine runs everything as an administrator: the cases show what each
# scope does, not what happens without rights.
#
#   windows-install.sh MSI OLDER_MSI FILES WORK E2E_TESTS
#
#   MSI        the release's installer
#   OLDER_MSI  an installer of the same files at a lower version (cpack -R)
#   FILES      the folder of the .zip's files: each install holds them,
#              byte for byte
#   WORK       an empty folder for the prefixes and the logs
#   E2E_TESTS  the end-to-end suite, which runs the installed program
#              through PATH (cmd /c altsum) and compares its every byte
set -eu
msi=$(realpath "$1")
older_msi=$(realpath "$2")
files=$(realpath "$3")
work=$(realpath "$4")
e2e_tests=$(realpath "$5")
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
machine_environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
# What PATH holds before each install, and must hold after its removal.
kept_path='C:\kept;C:\also kept'

fail() {
    printf 'windows-install: %s: %s\n' "$case_name" "$*" >&2
    exit 1
}

# A new prefix, with a Wine server that stays until the case ends it. The
# services that Wine starts in a new prefix hold the streams of the run
# that starts them, so that run writes to /dev/null.
new_prefix() {
    export WINEPREFIX="$work/$case_name"
    trap 'wineserver -k 2>/dev/null || true' EXIT
    trap 'exit 1' INT TERM
    wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot could not make a prefix in $WINEPREFIX"
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
}

# msiexec OPTION MSI [PROPERTY=VALUE]: msiexec's exit status, in full (a
# shell sees only its low 8 bits, which cmd passes on). cmd takes the
# package by its name, in its folder: it would mangle a quoted path.
msiexec() {
    (cd "$(dirname "$2")" &&
        wine cmd /v:on /c "msiexec $1 $(basename "$2") ${3-} /qn & echo !errorlevel!" </dev/null 2>/dev/null) |
        tr -d '\r' | tail -n 1
}
windows_path() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
install() {
    status=$(msiexec /i "$@")
    [ "$status" = 0 ] || fail "msiexec /i $(basename "$1") ${2-} exited $status"
}
remove() {
    status=$(msiexec /x "$1")
    [ "$status" = 0 ] || fail "msiexec /x $(basename "$1") exited $status"
}

# The non-empty entries of the user's or the machine's PATH, one a line:
# Wine leaves an empty entry where one was taken off.
path_entries() {
    case $1 in
    user) key='HKCU\Environment' ;;
    machine) key=$machine_environment ;;
    esac
    wine reg query "$key" /v PATH 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *PATH  *REG_[A-Z_]*  *//p' | tr ';' '\n' | grep -v '^$' || true
}
set_user_path() {
    wine reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1 ||
        fail "cannot set the user's PATH"
}
# path_is SCOPE ENTRIES: the scope's PATH holds ENTRIES, one a line: those
# it held before, in their order, then the folder of an install, once.
path_is() {
    path_entries "$1" >"$work/$case_name.path"
    printf '%s\n' "$2" >"$work/$case_name.expected-path"
    diff "$work/$case_name.expected-path" "$work/$case_name.path" >/dev/null ||
        fail "the $1's PATH holds $(tr '\n' ';' <"$work/$case_name.path"), not $(tr '\n' ';' <"$work/$case_name.expected-path")"
}
kept_entries() { printf '%s\n' "$kept_path" | tr ';' '\n'; }
# ENTRIES, then FOLDER as an install puts it on PATH: its Windows path, with
# a backslash at its end.
and_folder() { printf '%s\n%s\\' "$1" "$(windows_path "$2")"; }

# The entries under Installed apps that are altsum's, by product code.
installed_products() {
    wine uninstaller --list 2>/dev/null | tr -d '\r' | sed -n 's/^\({[^}]*}\)|||altsum$/\1/p'
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
installed_is() {
    found=$(installed_products | tr '\n' ' ')
    [ "$found" = "${1:+$1 }" ] || fail "Installed apps lists altsum as ${found:-nothing}, not ${1:-nothing}"
}

# The folder holds the .zip's files, byte for byte, and nothing else.
holds_the_files() {
    [ -d "$1" ] || fail "no folder $1"
    diff -r "$files" "$1" >"$work/$case_name.files" 2>&1 || fail "$1 differs from the .zip: $(cat "$work/$case_name.files")"
}
user_folder() { printf '%s\n' "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/altsum"; }
machine_folder() { printf '%s\n' "$WINEPREFIX/drive_c/Program Files/altsum"; }

# What the prefix's users' and programs' folders hold, to compare before an
# install and after its removal.
folders() { (cd "$WINEPREFIX/drive_c" && find users "Program Files" | LC_ALL=C sort); }

# A console started now finds altsum through PATH, and it writes every byte
# as it should, in a few of the end-to-end suite's cases. Wine, rarely, fails
# to start a program from cmd ("ShellExecuteEx failed: Internal error", in
# place of the program's output): such a run is made once more, and says so.
runs_through_path() {
    for attempt in first last; do
        ALTSUM_E2E_TIME_LIMIT=120 "$e2e_tests" \
            --gtest_filter='numbers/*/five:numbers/*/even_count:numbers/*/negative:errors/*/letters' \
            msvcrt wine cmd /c altsum >"$work/$case_name.e2e" 2>&1 && return 0
        [ "$attempt" = first ] && grep -q 'ShellExecuteEx failed: Internal error' "$work/$case_name.e2e" || break
        printf 'windows-install: %s: Wine could not start altsum from cmd: running the cases once more\n' "$case_name"
    done
    cat "$work/$case_name.e2e" >&2
    fail "altsum, run through PATH, failed the end-to-end cases above"
}
not_found_through_path() {
    ! wine cmd /c altsum </dev/null >/dev/null 2>&1 || fail "cmd finds an altsum before any install"
}

# %LOCALAPPDATA%\Programs is Windows' folder for the programs that a user
# installs for themselves (FOLDERID_UserProgramFiles), which they share: it
# is there before the install, as where any such program was installed, so
# that what the install adds and its removal takes is altsum's alone.
users_programs_folder() {
    mkdir -p "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs"
}

# The default install, for the user who runs it: into their
# %LOCALAPPDATA%\Programs\altsum, appended to their PATH, which keeps what it
# held; and its removal, which leaves nothing.
for_the_user() {
    new_prefix
    set_user_path "$kept_path"
    not_found_through_path
    users_programs_folder
    folders >"$work/$case_name.before"
    install "$msi"
    holds_the_files "$(user_folder)"
    [ ! -e "$(machine_folder)" ] || fail "the install for the user wrote into Program Files"
    path_is user "$(and_folder "$(kept_entries)" "$(user_folder)")"
    installed_is "$(product_code "$msi")"
    runs_through_path
    remove "$msi"
    removed
}

# The install for every user: into Program Files\altsum, appended to the
# machine's PATH; the user's PATH is left alone. Its removal, as Installed
# apps runs it (msiexec /x, without ALLUSERS), leaves nothing.
for_every_user() {
    new_prefix
    set_user_path "$kept_path"
    path_entries machine >"$work/$case_name.machine-before"
    folders >"$work/$case_name.before"
    install "$msi" ALLUSERS=1
    holds_the_files "$(machine_folder)"
    [ ! -e "$(user_folder)" ] || fail "the install for every user wrote into the user's folder"
    path_is machine "$(and_folder "$(cat "$work/$case_name.machine-before")" "$(machine_folder)")"
    path_is user "$(kept_entries)"
    installed_is "$(product_code "$msi")"
    runs_through_path
    remove "$msi"
    path_is machine "$(cat "$work/$case_name.machine-before")"
    removed
}

# Nothing of altsum is left: no file or folder, no PATH entry (the rest of
# PATH as it was), no entry under Installed apps.
removed() {
    folders >"$work/$case_name.after"
    diff "$work/$case_name.before" "$work/$case_name.after" >"$work/$case_name.left" ||
        fail "the removal left these changes: $(grep '^[<>]' "$work/$case_name.left" | tr '\n' ' ')"
    path_is user "$(kept_entries)"
    installed_is ""
}

# A newer version over an older one replaces it: one entry under Installed
# apps, one folder with the newer files, the folder on PATH once. (Taking the
# older folder off PATH, Wine leaves an empty entry, at which its cmd stops
# looking: so the newer program is not run through PATH here.)
upgrade() {
    new_prefix
    set_user_path "$kept_path"
    install "$older_msi"
    installed_is "$(product_code "$older_msi")"
    install "$msi"
    installed_is "$(product_code "$msi")"
    holds_the_files "$(user_folder)"
    path_is user "$(and_folder "$(kept_entries)" "$(user_folder)")"
}

# An older version over a newer one is refused (1603: a launch condition
# failed), and the newer one stays.
downgrade() {
    new_prefix
    install "$msi"
    status=$(msiexec /i "$older_msi")
    [ "$status" = 1603 ] || fail "the older version over the newer one: msiexec exited $status, not 1603"
    installed_is "$(product_code "$msi")"
    holds_the_files "$(user_folder)"
}

cases="for_the_user for_every_user upgrade downgrade"
for case_name in $cases; do
    (
        "$case_name"
        echo "windows-install: $case_name: as expected"
    ) >"$work/$case_name.log" 2>&1 &
    eval "pid_$case_name=$!"
done
failed=0
for case_name in $cases; do
    eval "wait \$pid_$case_name" || failed=1
    cat "$work/$case_name.log"
done
exit "$failed"
