# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The comparisons that the packaging check (package-check.sh) makes of a
# release, as functions that a test can call on small fixtures
# (release-comparisons-test.sh). Sourced by both: each one calls the caller's
# fail, naming what differs, and keeps its scratch files in $work.

# same_listing LISTING WHAT EXPECTED...
# The listing in the file LISTING, sorted as in the C locale, is exactly
# EXPECTED; WHAT names what was listed.
same_listing() {
    listing=$1
    what=$2
    shift 2
    printf '%s\n' "$@" >"$work/expected-listing"
    diff "$work/expected-listing" "$listing" >"$work/listing-diff" ||
        fail "$what holds other files than expected: $(grep '^[<>]' "$work/listing-diff" | tr '\n' ' ')"
}

# symbolic_mode MODE
# The mode that ls and tar show for an octal one: 0755 is rwxr-xr-x.
symbolic_mode() {
    printf '%s\n' "$1" | awk '{
        for (i = length($1) - 2; i <= length($1); i++) {
            d = substr($1, i, 1) + 0
            s = s (d >= 4 ? "r" : "-") (d % 4 >= 2 ? "w" : "-") (d % 2 ? "x" : "-")
        }
        print s
    }'
}

# mode_is WHAT FOUND MODE
# WHAT, a file whose mode a listing (ls, tar, dpkg-deb, rpm) gives as FOUND,
# has the octal MODE.
mode_is() {
    [ "$2" = "-$(symbolic_mode "$3")" ] || fail "$1 has the mode ${2:-(none)}, not -$(symbolic_mode "$3")"
}

# stripped PROGRAM
# A program that ships is stripped, with no .comment either.
stripped() {
    ! readelf -SW "$1" | grep -qE ' \.(symtab|comment) ' || fail "$1 is not stripped"
}

# no_placeholder PACKAGE FIELDS MAINTAINER
# A package's fields (the file FIELDS), the maintainer's own left out, hold
# no placeholder: a reserved example domain, or a tool's default value.
no_placeholder() {
    ! grep -vF "$3" "$2" | grep -iE 'example|humanity|unknown|todo|fixme|changeme' >"$work/placeholders" ||
        fail "$1 has a placeholder: $(tr '\n' ' ' <"$work/placeholders")"
}

# notice_for_a_copy DOWNLOAD NOTICE
# A download's notice opens with what a copy must carry ("Redistributing",
# in a .deb's copyright file its Comment), and one outside a .deb (a
# NOTICE) points at nothing that only Debian has.
notice_for_a_copy() {
    grep -qE '^(Comment: +)?Redistributing$' "$2" || fail "$1's notice does not say what a copy must carry"
    case $2 in
    */NOTICE)
        ! grep -n '/usr/share/common-licenses' "$2" >"$work/debian-paths" ||
            fail "$1's notice points at what only Debian has: $(tr '\n' ' ' <"$work/debian-paths")"
        ;;
    esac
}

# names_musl_alone DOWNLOAD NOTICE VERSION
# The notice of a download whose program links musl names musl at VERSION,
# and no part of glibc.
names_musl_alone() {
    grep -qx "musl $3" "$2" || fail "$1's notice does not name musl $3"
    ! grep -q '^GNU C Library' "$2" || fail "$1's notice names a part of glibc"
}

# same_as_tested SHIPPED TESTED
# The program that ships is, byte for byte, the one that the test matrix ran.
same_as_tested() {
    cmp -s "$1" "$2" || fail "$1 is not the program that the test matrix ran, $2"
}

# sums_list_exactly DIST EXPECTED
# DIST/SHA256SUMS holds the right sums, and names exactly the files that
# the file EXPECTED lists, which are the files in DIST.
sums_list_exactly() {
    (cd "$1" && sha256sum --quiet -c SHA256SUMS) || fail "$1/SHA256SUMS does not match"
    LC_ALL=C sort "$2" >"$work/expected"
    awk '{ print $2 }' "$1/SHA256SUMS" | LC_ALL=C sort >"$work/listed"
    (cd "$1" && ls | grep -vx SHA256SUMS | LC_ALL=C sort) >"$work/present"
    cmp -s "$work/expected" "$work/listed" ||
        fail "$1/SHA256SUMS does not list the release: $(diff "$work/expected" "$work/listed" | grep '^[<>]' | tr '\n' ' ')"
    cmp -s "$work/listed" "$work/present" ||
        fail "$1/SHA256SUMS and $1 differ: $(diff "$work/listed" "$work/present" | grep '^[<>]' | tr '\n' ' ')"
}

# same_release DIST OTHER_DIST
# Two releases are the same: the same files with the same sums.
same_release() {
    cmp -s "$1/SHA256SUMS" "$2/SHA256SUMS" ||
        fail "the releases in $1 and $2 differ: $(diff "$1/SHA256SUMS" "$2/SHA256SUMS" | grep '^[<>]' | tr '\n' ' ')"
}

# no_symbol_relocations PROGRAM
# musl's start-up code for a static PIE applies relative relocations alone:
# one against a symbol (readelf names it after its value) would stay
# unapplied.
no_symbol_relocations() {
    readelf -rW "$1" | awk '$3 ~ /^R_/ && $5 != ""' >"$work/relocations"
    [ ! -s "$work/relocations" ] ||
        fail "$1 has relocations against symbols, which musl's start-up code leaves unapplied: $(cat "$work/relocations")"
}

# no_relro PROGRAM
# A static program that links musl has no RELRO segment: musl makes its
# relocated data read-only only in its dynamic linker, so a static
# program's segment would claim a protection that it lacks.
no_relro() {
    ! readelf -lW "$1" | grep -q 'GNU_RELRO' || fail "$1 has a RELRO segment, which musl never applies to a static program"
}

# links_no_iconv MAP
# The link whose map is MAP took nothing of musl's iconv, whose Debian 12
# version has an unfixed fault (CVE-2025-26519).
links_no_iconv() {
    if grep -qE '/libc\.a\(iconv[^)]*\)' "$1"; then
        fail "the program of $1 links musl's iconv: $(grep -oE '/libc\.a\(iconv[^)]*\)' "$1" | sort -u | tr '\n' ' ')"
    fi
}

# The rows of an installer's table (msiinfo export, without the three lines
# that name and type the columns), tab-separated; none where it has no such
# table.
msi_rows() {
    if msiinfo tables "$1" | tr -d '\r' | grep -qx "$2"; then
        msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
    fi
}

# msi_holds_the_files MSI FILES
# Each scope's tree in the installer MSI holds exactly the files of the
# folder FILES, the .zip's, with the same bytes: the user's in
# %LOCALAPPDATA%\Programs\altsum, and every user's in Program Files\altsum.
msi_holds_the_files() {
    msi_rows "$1" Directory >"$work/msi-directories"
    msi_rows "$1" Component >"$work/msi-components"
    msi_rows "$1" File >"$work/msi-files"
    # Each file's folder, from the property of the root it is under (a
    # DefaultDir of "." is that root itself; "short|long" names the long).
    awk -F'\t' '
        function long(name) { sub(/:.*/, "", name); sub(/.*\|/, "", name); return name }
        function path(folder) {
            return parent[folder] == "TARGETDIR" || parent[folder] == "" ? folder \
                : path(parent[folder]) (name[folder] == "." ? "" : "\\" name[folder])
        }
        FILENAME == ARGV[1] { parent[$1] = $2; name[$1] = long($3); next }
        FILENAME == ARGV[2] { folder_of[$1] = $3; next }
        { print path(folder_of[$2]) "\\" long($3) }
    ' "$work/msi-directories" "$work/msi-components" "$work/msi-files" | LC_ALL=C sort >"$work/msi-listing"
    for root in 'LocalAppDataFolder\Programs\altsum' 'ProgramFiles64Folder\altsum'; do
        (cd "$2" && ls -A) | root=$root awk '{ print ENVIRON["root"] "\\" $0 }'
    done | LC_ALL=C sort >"$work/msi-expected"
    diff "$work/msi-expected" "$work/msi-listing" >"$work/msi-listing-diff" ||
        fail "$1 holds other files than the .zip: $(grep '^[<>]' "$work/msi-listing-diff" | tr '\n' ' ')"
    # msiextract lays each tree out from its root, as the tables do.
    rm -rf "$work/msi-extracted"
    msiextract -C "$work/msi-extracted" "$1" >/dev/null || fail "msiextract cannot read $1"
    for folder in Programs/altsum altsum; do
        diff -r "$2" "$work/msi-extracted/$folder" >"$work/msi-bytes" 2>&1 ||
            fail "$1's files in $folder differ from the .zip's: $(tr '\n' ' ' <"$work/msi-bytes")"
    done
}

# msi_is MSI VERSION UPGRADE_CODE
# The installer MSI is altsum's, of VERSION, known to Windows by
# UPGRADE_CODE, for 64-bit Windows (its template is x64).
msi_is() {
    msi_rows "$1" Property >"$work/msi-properties"
    for expected in "ProductName altsum" "ProductVersion $2" "UpgradeCode {$3}"; do
        property=${expected%% *}
        found=$(awk -F'\t' -v p="$property" '$1 == p { print $2 }' "$work/msi-properties")
        [ "$property $found" = "$expected" ] || fail "$1's $property is ${found:-missing}, not ${expected#* }"
    done
    template=$(msiinfo suminfo "$1" | tr -d '\r' | sed -n 's/^Template: //p')
    [ "$template" = "x64;1033" ] || fail "$1's template is ${template:-missing}, not x64;1033"
}

# msi_runs_nothing_of_ours MSI
# The installer MSI has no custom action: installing it runs Windows
# Installer's own actions alone.
msi_runs_nothing_of_ours() {
    msi_rows "$1" CustomAction >"$work/msi-custom-actions"
    [ ! -s "$work/msi-custom-actions" ] ||
        fail "$1 has custom actions: $(cut -f1 "$work/msi-custom-actions" | tr '\n' ' ')"
}

# msi_appends_to_path MSI
# The installer MSI appends to PATH and never sets it: each of its PATH
# entries has the value "[~];FOLDER" (what PATH held, then one folder), and
# there is one.
msi_appends_to_path() {
    msi_rows "$1" Environment | awk -F'\t' 'toupper($2) ~ /^[=+!*-]*PATH$/' >"$work/msi-path"
    [ -s "$work/msi-path" ] || fail "$1 puts nothing on PATH"
    awk -F'\t' '$3 !~ /^\[~\];[^;]+$/ || substr($3, 5) ~ /\[~\]/' "$work/msi-path" >"$work/msi-path-set"
    [ ! -s "$work/msi-path-set" ] ||
        fail "$1 sets PATH rather than append to it: $(cut -f2,3 "$work/msi-path-set" | tr '\t\n' '= ')"
}

# msi_refuses_downgrades MSI VERSION UPGRADE_CODE
# Installed over a newer version, the installer MSI stops, with a message:
# its Upgrade table finds versions newer than VERSION, only to know of them,
# and a launch condition fails when it has; the message is the condition's.
# Prints the message.
msi_refuses_downgrades() {
    property=$(msi_rows "$1" Upgrade | awk -F'\t' -v code="{$3}" -v version="$2" '
        # Attributes: 2 only detects; 256 would take VersionMin itself in.
        $1 == code && $2 == version && $3 == "" && int($5 / 2) % 2 == 1 && int($5 / 256) % 2 == 0 { print $7 }')
    [ -n "$property" ] || fail "$1 does not look for versions newer than $2"
    message=$(msi_rows "$1" LaunchCondition | awk -F'\t' -v condition="NOT $property" '$1 == condition { print $2 }')
    [ -n "$message" ] || fail "$1 has no launch condition that refuses a newer version found ($property)"
    printf '%s\n' "$message"
}
