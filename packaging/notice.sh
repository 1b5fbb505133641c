#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Writes what a download must carry about the code linked into its program,
# from the link map of the very program that ships (ld -Map): each component
# that the link took code from, with the version it was built from and its
# licence, and the files the link took from each; and each component's
# copyright file, as Debian gives it, with the licence texts that its terms
# ask for. Every input of the link counts: each object file (the start-up
# files among them), each archive member, and each shared library that the
# program needs at run time. Inputs from BUILD_DIR are altsum's own; every
# other one must be in a Debian package that a row of
# packaging/components.txt covers, or this fails and names it.
#
#   notice.sh FORMAT MAP BUILD_DIR PROGRAM VERSION OUT_DIR
#
#   FORMAT   text, for OUT_DIR/NOTICE, with the licence texts in full; or
#            debian, for OUT_DIR/copyright, a .deb's copyright file in
#            Debian's machine-readable format, which leaves the licences
#            that every Debian system has to /usr/share/common-licenses
#   PROGRAM  the program's path in the download, as the notice names it
#
# Also writes OUT_DIR/sources, the Debian source packages that the release
# must carry with the download ("NAME VERSION" lines), and OUT_DIR/licence,
# the program's licences as one SPDX expression.
set -eu
format=$1
map=$2
build_dir=$3
program=$4
version=$5
out_dir=$6
here=$(cd "$(dirname "$0")" && pwd)
table=$here/components.txt
mit=$here/../LICENSES/MIT.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tab=$(printf '\t')

fail() {
    echo "notice: $*" >&2
    exit 1
}

case $format in
text | debian) ;;
*) fail "no such format: $format (text or debian)" ;;
esac
[ -s "$map" ] || fail "no link map at $map"
mkdir -p "$out_dir"

# The link's inputs, one per line: KIND<TAB>PATH<TAB>MEMBER, where KIND is
# object, member or shared. The map lists each archive member that the link
# took, each file it loaded (objects, archives, shared libraries), and the
# shared libraries that --as-needed kept.
awk '
    /^Archive member included to satisfy reference by file/ { section = "members"; next }
    /^As-needed library included to satisfy reference by file/ { section = "shared"; next }
    /^[A-Z]/ && !/^LOAD / { section = "" }
    section == "members" && match($0, /^[^ \t(]+\([^)]+\)/) {
        entry = substr($0, 1, RLENGTH)
        open = index(entry, "(")
        printf "member\t%s\t%s\n", substr(entry, 1, open - 1), substr(entry, open + 1, RLENGTH - open - 1)
        next
    }
    section == "shared" && /^[^ \t]/ { needed[$1] = 1; next }
    /^LOAD / {
        path = substr($0, 6)
        if (path ~ / / || path ~ /\.a$/)  # "LOAD dll stuff"; an archive counts by its members
            next
        if (path ~ /\.so(\.[0-9]+)*$/)
            shared[path] = 1
        else
            printf "object\t%s\t\n", path
    }
    END {
        for (path in shared) {
            n = split(path, parts, "/")
            if (parts[n] in needed)
                printf "shared\t%s\t\n", path
        }
    }
' "$map" | LC_ALL=C sort -u >"$work/inputs"
[ -s "$work/inputs" ] || fail "$map lists no input of the link"

# The Debian package that holds each input from outside the build: one that
# dpkg has installed, or one unpacked by dpkg-deb -R, whose control file is
# in DEBIAN/ at its top (cmake/static-libc.sh). The map gives paths as the
# linker found them (/usr/bin/../lib/...); dpkg knows them as installed,
# before or after the /usr merge's links. One dpkg -S for all: it takes half
# a second each time.
awk -F'\t' -v build="$build_dir/" '$2 ~ /^\// && index($2, build) != 1 { print $2 }' "$work/inputs" |
    LC_ALL=C sort -u >"$work/external"
: >"$work/candidates"
: >"$work/unpacked"
while IFS= read -r path; do
    root=$(dirname "$(realpath -m "$path")")
    while [ "$root" != / ] && [ ! -f "$root/DEBIAN/control" ]; do
        root=$(dirname "$root")
    done
    if [ "$root" != / ]; then
        printf '%s\t%s\n' "$path" "$root" >>"$work/unpacked"
        continue
    fi
    printf '%s\t%s\n%s\t%s\n' "$path" "$(realpath -s -m "$path")" "$path" "$(realpath -m "$path")" \
        >>"$work/candidates"
done <"$work/external"
: >"$work/owners"
if [ -s "$work/candidates" ]; then
    # dpkg -S fails when any path is unknown; the owners it found still count.
    cut -f2 "$work/candidates" | LC_ALL=C sort -u | xargs dpkg -S 2>/dev/null |
        sed -n 's/^\([^:, ]*\)[^ ]*: \(\/.*\)$/\2\t\1/p' >"$work/owners" || true
fi
awk -F'\t' '
    FILENAME == ARGV[1] { owner[$1] = $2; next }
    !($1 in package) && ($2 in owner) { package[$1] = owner[$2] }
    END { for (path in package) printf "%s\t%s\n", path, package[path] }
' "$work/owners" "$work/candidates" >"$work/packages"

# Each package's version, source, source version, Built-Using and copyright
# file: PACKAGE<TAB>VERSION<TAB>SOURCE<TAB>SOURCE_VERSION<TAB>BUILT_USING<TAB>
# COPYRIGHT. An unpacked package is named with its architecture.
: >"$work/package-facts"
if [ -s "$work/packages" ]; then
    cut -f2 "$work/packages" | LC_ALL=C sort -u |
        xargs dpkg-query -W -f='${Package}\t${Version}\t${source:Package}\t${source:Version}\t${Built-Using}\t/usr/share/doc/${Package}/copyright\n' \
            >>"$work/package-facts"
fi
# A control file's field.
field() { sed -n "s/^$1: //p" "$2"; }
while IFS="$tab" read -r path root; do
    control=$root/DEBIAN/control
    package=$(field Package "$control")
    package_version=$(field Version "$control")
    source=$(field Source "$control")
    source_name=${source%% *}
    case $source in
    *"("*")") source_version=${source#*(} && source_version=${source_version%)} ;;
    *) source_version=$package_version ;;
    esac
    id=$package:$(field Architecture "$control")
    printf '%s\t%s\n' "$path" "$id" >>"$work/packages"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$package_version" "${source_name:-$package}" "$source_version" \
        "$(field Built-Using "$control")" "$root/usr/share/doc/$package/copyright" >>"$work/package-facts"
done <"$work/unpacked"
while IFS= read -r path; do
    grep -qF "$path$tab" "$work/packages" ||
        fail "$path, which the link of $program took in, is in no Debian package, so nothing says under which terms it may ship"
done <"$work/external"

# The table's rows: NUMBER<TAB>COMPONENT<TAB>BUILT_FROM<TAB>FILES<TAB>
# LICENCE<TAB>DEBIAN<TAB>HOLDERS<TAB>TEXTS<TAB>SOURCE, "" for "-".
awk -F'|' '
    /^#/ || !/[^ \t]/ { next }
    {
        printf "%d", ++rows
        for (i = 1; i <= 8; i++) {
            gsub(/^[ \t]+|[ \t]+$/, "", $i)
            printf "\t%s", ($i == "-" ? "" : $i)
        }
        printf "\n"
    }
' "$table" >"$work/rows"

# Each input with the first row that covers it: ROW<TAB>SOURCE<TAB>
# SOURCE_VERSION<TAB>PACKAGE<TAB>PACKAGE_VERSION<TAB>BUILT_BY<TAB>KIND<TAB>
# FILE<TAB>MEMBER, ROW 0 for altsum's own. BUILT_BY is the source, with its
# version, of a package that holds code built from another source (Debian's
# cross toolchains). An input that no row covers goes to the failures.
awk -F'\t' -v build="$build_dir/" -v failures="$work/failures" '
    function base(path,   n, parts) { n = split(path, parts, "/"); return parts[n] }
    # The regular expression for a list of shell patterns.
    function patterns(list,   n, pattern, i, regex) {
        n = split(list, pattern, " ")
        for (i = 1; i <= n; i++) {
            gsub(/[.+^$(){}|\\]/, "\\\\&", pattern[i])
            gsub(/\*/, ".*", pattern[i])
            gsub(/\?/, ".", pattern[i])
            regex = regex (i == 1 ? "" : "|") pattern[i]
        }
        return "^(" regex ")$"
    }
    FILENAME == ARGV[1] { rows++; from[rows] = patterns($3); files[rows] = patterns($4); next }
    FILENAME == ARGV[2] { package_of[$1] = $2; next }
    FILENAME == ARGV[3] {
        package_version[$1] = $2
        source[$1] = $3
        source_version[$1] = $4
        built_using[$1] = $5
        next
    }
    {
        kind = $1; path = $2; member = $3; file = base(path)
        if (path !~ /^\// || index(path, build) == 1) {
            printf "0\taltsum\t\t\t\t\t%s\t%s\t%s\n", kind, file, member
            next
        }
        p = package_of[path]
        for (row = 1; row <= rows; row++) {
            if (file !~ files[row])
                continue
            if (source[p] ~ from[row]) {
                printf "%d\t%s\t%s\t%s\t%s\t\t%s\t%s\t%s\n", row, source[p], source_version[p], p,
                    package_version[p], kind, file, member
                next
            }
            # Built-Using: "name (= version), name (= version)"
            n = split(built_using[p], used, /, */)
            for (i = 1; i <= n; i++) {
                if (split(used[i], part, / \(= |\)/) < 2 || part[1] !~ from[row])
                    continue
                printf "%d\t%s\t%s\t%s\t%s\t%s %s\t%s\t%s\t%s\n", row, part[1], part[2], p,
                    package_version[p], source[p], source_version[p], kind, file, member
                next
            }
        }
        printf "  %s: %s of the Debian package %s, built from %s\n", path (member == "" ? "" : "(" member ")"),
            (kind == "shared" ? "a shared library" : kind == "member" ? "an archive member" : "an object file"),
            p, source[p] >failures
    }
' "$work/rows" "$work/packages" "$work/package-facts" "$work/inputs" |
    LC_ALL=C sort -t"$tab" -k1,1n -k3,3 -k4,4 -k8,8 -k9,9 >"$work/matched"
if [ -s "$work/failures" ]; then
    fail "no row of $table covers these inputs of the link of $program:
$(cat "$work/failures")
A new row must give the terms under which it may ship."
fi

# The source packages that the release must carry: for each row whose
# licence asks for its source, where its code is in the program itself, the
# source it was built from and, where another source's scripts built it, that
# one too.
awk -F'\t' '
    FILENAME == ARGV[1] { wants_source[$1] = ($9 == "yes"); next }
    wants_source[$1] && $7 != "shared" {
        print $2 " " $3
        if ($6 != "")
            print $6
    }
' "$work/rows" "$work/matched" | LC_ALL=C sort -u >"$out_dir/sources"

# The program's licences, as one SPDX expression: altsum's, then those of
# the components whose code is in it, each once.
awk -F'\t' '
    FILENAME == ARGV[1] { licence[$1] = $5; next }
    $1 != 0 && $7 != "shared" && !(licence[$1] in seen) { seen[licence[$1]] = 1; expression = expression " AND " licence[$1] }
    END { print "MIT" expression }
' "$work/rows" "$work/matched" >"$out_dir/licence"

# The summary: each component, with its version, its licence, the packages
# it came from, what the link took from it, and where its source is.
awk -F'\t' -v format="$format" '
    function dsc(source, version) {
        sub(/^[0-9]+:/, "", version)
        return source "_" version ".dsc"
    }
    function add(list, item) { return list (list == "" ? "" : ", ") item }
    # Folds text to 72 columns, each line after the first indented by 12.
    function fold(text,   words, n, i, line, out) {
        n = split(text, words, " ")
        line = words[1]
        for (i = 2; i <= n; i++) {
            if (length(line) + 1 + length(words[i]) > 60) {
                out = out line "\n            "
                line = words[i]
            } else
                line = line " " words[i]
        }
        return out line
    }
    FILENAME == ARGV[1] {
        name[$1] = $2; licence[$1] = (format == "debian" ? $6 : $5); wants_source[$1] = ($9 == "yes")
        next
    }
    $1 == 0 { next }
    {
        key = $1 "\t" $3
        if (!(key in row_of)) {
            keys[++key_count] = key
            row_of[key] = $1
            version_of[key] = $3
        }
        package = $4 " " $5 ($6 == "" ? "" : ", built from " $2 " " $3 " by " $6)
        if (!((key, package) in seen)) {
            seen[key, package] = 1
            packages[key] = packages[key] (packages[key] == "" ? "" : "; ") package
        }
        if ($7 == "shared") {
            run_time[key] = add(run_time[key], $8)
            next
        }
        if ($7 == "object")
            objects[key] = add(objects[key], $8)
        else if (!((key, $8) in members))
            archives[key] = archives[key] "\t" $8
        members[key, $8]++
        if (wants_source[$1]) {
            for (i = 0; i < 2; i++) {
                if (i == 0)
                    file = dsc($2, $3)
                else if ($6 != "") {
                    split($6, by, " ")
                    file = dsc(by[1], by[2])
                } else
                    continue
                if (!((key, file) in seen)) {
                    seen[key, file] = 1
                    sources[key] = sources[key] (sources[key] == "" ? "" : " and ") file
                    source_count[key]++
                }
            }
        }
    }
    END {
        for (k = 1; k <= key_count; k++) {
            key = keys[k]
            row = row_of[key]
            linked = objects[key]
            n = split(substr(archives[key], 2), archive, "\t")
            for (i = 1; i <= n; i++) {
                count = members[key, archive[i]]
                linked = add(linked, count " member" (count == 1 ? "" : "s") " of " archive[i])
            }
            print ""
            print name[row] " " version_of[key]
            print "  licence:  " licence[row]
            print "  from:     " fold(packages[key])
            if (linked != "")
                print "  linked:   " fold(linked)
            if (run_time[key] != "")
                print "  run time: " fold(run_time[key] ", from the system where the program runs: not part of this download")
            if (sources[key] != "")
                print "  source:   " fold(sources[key] ", with the files that " (source_count[key] == 1 ? "it lists" : "each lists") \
                    ", beside this download in altsum'"'"'s release")
        }
    }
' "$work/rows" "$work/matched" >"$work/summary"

# What the link took from each package, file by file.
awk -F'\t' '
    function flush() { if (line != "") print "    " line; line = "" }
    $7 == "shared" { next }
    {
        package = ($1 == 0 ? "altsum'"'"'s own build" : $4 " " $5)
        if (package != current) {
            flush()
            print ""
            print "  " package
            current = package
            archive = ""
        }
        if ($7 == "object") {
            if (archive != "" || line == "") { flush(); archive = "" }
            line = line (line == "" ? "" : " ") $8
            next
        }
        if ($8 != archive) {
            flush()
            archive = $8
            line = $8 ":"
        }
        if (length(line) + 1 + length($9) > 68) {
            flush()
            line = "  "
        }
        line = line " " $9
    }
    END { flush() }
' "$work/matched" >"$work/detail"
sed -i 's/^    \(  \) /      /' "$work/detail"

# Each supplying package's copyright file, once for each distinct text, and
# the licence texts that the rows ask for, each once.
awk -F'\t' '$1 != 0 && $7 != "shared" { print $4 }' "$work/matched" | LC_ALL=C sort -u >"$work/supplying"
awk -F'\t' '
    FILENAME == ARGV[1] { texts[$1] = $8; next }
    $1 != 0 && $7 != "shared" { n = split(texts[$1], name, " "); for (i = 1; i <= n; i++) print name[i] }
' "$work/rows" "$work/matched" | LC_ALL=C sort -u >"$work/texts"
# A package's copyright file.
copyright_of() { awk -F'\t' -v package="$1" '$1 == package { print $6; exit }' "$work/package-facts"; }
while IFS= read -r package; do
    copyright=$(copyright_of "$package")
    [ -f "$copyright" ] || fail "the Debian package $package has no copyright file at $copyright"
    printf '%s\t%s\n' "$(sha256sum <"$copyright" | cut -d' ' -f1)" "$package"
done <"$work/supplying" >"$work/copyrights"

# Prints a file under a heading that names it.
with_heading() {
    echo
    echo "========================================================================"
    echo "$1"
    echo "========================================================================"
    echo
    cat "$2"
}

if [ "$format" = text ]; then
    {
        echo "altsum $version: what $program is made of, and under which licences"
        echo
        echo "$program is altsum's own code, under the MIT licence (LICENSE, beside"
        echo "this file), linked with parts of the software below, each under its own"
        echo "licence: the files that the link took in, from Debian's packages."
        cat "$work/summary"
        if [ -s "$out_dir/sources" ]; then
            echo
            echo "The LGPL lets you change the library that it covers and link"
            echo "$program again with your version: altsum's own source,"
            echo "altsum-$version.tar.gz, is in the release too, and its HACKING.md tells"
            echo "how each download's program is built."
        fi
        echo
        echo "What the link took from each package:"
        cat "$work/detail"
        echo
        echo "Below: the copyright file of each package that the link took from, as"
        echo "Debian gives it, and the licence texts that these name."
        cut -f1 "$work/copyrights" | awk '!seen[$0]++' | while IFS= read -r sum; do
            packages=$(awk -F'\t' -v sum="$sum" '$1 == sum { print $2 }' "$work/copyrights" | tr '\n' ' ')
            first=${packages%% *}
            with_heading "The copyright file of ${packages% }" "$(copyright_of "$first")"
        done
        while IFS= read -r text; do
            [ -f "/usr/share/common-licenses/$text" ] || fail "no licence text $text in /usr/share/common-licenses"
            with_heading "$text (/usr/share/common-licenses/$text)" "/usr/share/common-licenses/$text"
        done <"$work/texts"
    } >"$out_dir/NOTICE"
    exit 0
fi

# Debian's format: altsum's own licence comes from LICENSES/MIT.txt; each
# other licence's paragraph quotes the copyright files of the components
# under it, which leave the texts that every Debian system has to
# /usr/share/common-licenses.
quote() { sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$@"; }
holders=$(sed -n 's/^Copyright (c) //p' "$mit")
[ -n "$holders" ] || fail "no copyright line in $mit"
awk -F'\t' '
    FILENAME == ARGV[1] { debian[$1] = $6; holders[$1] = $7; name[$1] = $2; next }
    $1 != 0 && $7 != "shared" {
        if (debian[$1] == "") {
            print "notice: " name[$1] " has no licence name for a .deb in the table" > "/dev/stderr"
            exit 1
        }
        print $1 "\t" debian[$1] "\t" holders[$1] "\t" $4
    }
' "$work/rows" "$work/matched" >"$work/debian-licences"
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: altsum"
    echo "Comment: $program is altsum's own code, linked with parts of the software"
    echo " below, each under its own licence: the files that the link took in, from"
    echo " Debian's packages."
    quote "$work/summary"
    echo
    echo "Files: *"
    echo "Copyright: $holders"
    echo "License: Expat"
    echo
    echo "Files: $program"
    echo "Copyright: $holders"
    cut -f3 "$work/debian-licences" | awk '!seen[$0]++ { print " " $0 }'
    printf 'License: Expat'
    cut -f2 "$work/debian-licences" | awk '!seen[$0]++ { printf " and %s", $0 }'
    echo
    echo
    echo "License: Expat"
    sed -n '/^Permission/,$p' "$mit" | quote
    cut -f2 "$work/debian-licences" | awk '!seen[$0]++' | while IFS= read -r licence; do
        echo
        echo "License: $licence"
        awk -F'\t' -v licence="$licence" '$2 == licence { print $4 }' "$work/debian-licences" |
            LC_ALL=C sort -u | while IFS= read -r package; do
            sum=$(sha256sum <"$(copyright_of "$package")" | cut -d' ' -f1)
            printf '%s\t%s\n' "$sum" "$package"
        done | awk -F'\t' '!seen[$1]++ { print $2 }' | while IFS= read -r package; do
            [ -z "${quoted:-}" ] || echo " ."
            quote "$(copyright_of "$package")"
            quoted=1
        done
    done
} >"$out_dir/copyright"
