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
# other one must come from a Debian package, or from a Debian source built
# here (a folder whose parent holds SOURCE and copyright, as
# cmake/musl-from-source.sh makes it), and match a row of
# packaging/link-licences.txt, or this fails and names it.
#
#   notice.sh FORMAT MAP BUILD_DIR PROGRAM VERSION OUT_DIR
#
#   FORMAT   text, for OUT_DIR/NOTICE, with the licence texts in full; or
#            debian, for OUT_DIR/copyright, a .deb's copyright file in
#            Debian's machine-readable format, which leaves the licences
#            that every Debian system has to /usr/share/common-licenses
#   PROGRAM  the program's path in the download, as the notice names it
#
# Also writes OUT_DIR/licence, the program's licences as one SPDX
# expression, and OUT_DIR/sources, the Debian sources of the components
# whose licences ask that their source come with the program ("NAME VERSION"
# lines; the release carries none, and stops when one is asked for).
#
# The steps pass tab-separated files, each with a first line that names its
# columns; the awk programs read a field by its name, with get().
set -eu
format=$1
map=$2
build_dir=$3
program=$4
version=$5
out_dir=$6
here=$(cd "$(dirname "$0")" && pwd)
table=$here/link-licences.txt
mit=$here/../LICENSES/MIT.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tab=$(printf '\t')

fail() {
    echo "notice: $*" >&2
    exit 1
}

# The start of every awk program here that reads such files: get(NAME) is
# the current line's field in the column NAME of its file.
named_fields='
    FNR == 1 { for (i = 1; i <= NF; i++) column[FILENAME, $i] = i; next }
    function get(name) {
        if (!((FILENAME, name) in column)) { print "notice: no column " name " in " FILENAME > "/dev/stderr"; exit 2 }
        return $(column[FILENAME, name])
    }
'

# The link's inputs: kind (object, member or shared), path and member. The
# map lists each archive member that the link took, each file it loaded
# (objects, archives, shared libraries), and the shared libraries that
# --as-needed kept.
link_inputs() {
    printf 'kind\tpath\tmember\n'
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
    ' "$map" | LC_ALL=C sort -u
}

# Where each input from outside the build came from: path, origin (a Debian
# package, with its architecture where dpkg gives one, or "" for a source
# built here), origin_version, source, source_version, built_using and
# copyright. The map gives paths as the linker found them
# (/usr/bin/../lib/...); dpkg knows them as installed, before or after the
# /usr merge's links. One dpkg -S for all: it takes half a second each time.
origins() {
    awk -F'\t' -v build="$build_dir/" "$named_fields"'
        get("path") ~ /^\// && index(get("path"), build) != 1 { print get("path") }
    ' "$1" | LC_ALL=C sort -u >"$work/external"
    : >"$work/candidates"
    printf 'path\torigin\torigin_version\tsource\tsource_version\tbuilt_using\tcopyright\n'
    while IFS= read -r path; do
        root=$(dirname "$(dirname "$(realpath -m "$path")")")
        if [ -f "$root/SOURCE" ]; then
            source=$(sed -n 's/^Source: //p' "$root/SOURCE")
            source_version=$(sed -n 's/^Version: //p' "$root/SOURCE")
            printf '%s\t\t\t%s\t%s\t\t%s\n' "$path" "$source" "$source_version" "$root/copyright"
        else
            printf '%s\t%s\n%s\t%s\n' "$path" "$(realpath -s -m "$path")" "$path" "$(realpath -m "$path")" \
                >>"$work/candidates"
        fi
    done <"$work/external"
    [ -s "$work/candidates" ] || return 0
    # dpkg -S fails when any path is unknown; the owners it found still count.
    cut -f2 "$work/candidates" | LC_ALL=C sort -u | xargs dpkg -S 2>/dev/null |
        sed -n 's/^\([^, ]*\): \(\/.*\)$/\2\t\1/p' >"$work/owners" || true
    cut -f2 "$work/owners" | LC_ALL=C sort -u >"$work/packages"
    { printf 'package\tversion\tsource\tsource_version\tbuilt_using\tname\n'
      [ ! -s "$work/packages" ] || xargs dpkg-query -W \
        -f='${binary:Package}\t${Version}\t${source:Package}\t${source:Version}\t${Built-Using}\t${Package}\n' \
        <"$work/packages"; } >"$work/package-facts"
    awk -F'\t' '
        FILENAME == ARGV[1] { owner[$1] = $2; next }
        FILENAME == ARGV[2] { if (FNR > 1) facts[$1] = $2 "\t" $3 "\t" $4 "\t" $5 "\t/usr/share/doc/" $6 "/copyright"; next }
        !($1 in done) && ($2 in owner) { done[$1] = 1; print $1 "\t" owner[$2] "\t" facts[owner[$2]] }
    ' "$work/owners" "$work/package-facts" "$work/candidates"
}

# The rows of link-licences.txt, as a tab-separated file with its column names.
component_rows() {
    awk -F'|' '
        /^#/ || !/[^ \t]/ { next }
        {
            for (i = 1; i <= NF; i++) {
                gsub(/^[ \t]+|[ \t]+$/, "", $i)
                printf "%s%s", (i == 1 ? "" : "\t"), (names_done && $i == "-" ? "" : $i)
            }
            printf "\n"
            names_done = 1
        }
    ' "$table"
}

# Each input with the component that covers it: the first row whose files
# and built_from match. source and version are the source it was built from;
# built_by, for code that another source's scripts built (Debian's cross
# toolchains), that source and its version. altsum's own inputs are the
# component altsum; an input that nothing covers goes to $work/failures.
components() {
    awk -F'\t' -v build="$build_dir/" -v failures="$work/failures" "$named_fields"'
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
        function matched(row, source, source_version, built_by) {
            printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", component[row], source_version, origin_of[path],
                origin_version[path], built_by, kind, path, member, copyright[path], row, source
        }
        FILENAME == ARGV[1] {
            rows++
            component[rows] = get("component")
            from[rows] = patterns(get("built_from"))
            files[rows] = patterns(get("files"))
            next
        }
        FILENAME == ARGV[2] {
            path = get("path")
            origin_of[path] = get("origin")
            origin_version[path] = get("origin_version")
            source[path] = get("source")
            source_version[path] = get("source_version")
            built_using[path] = get("built_using")
            copyright[path] = get("copyright")
            next
        }
        FNR == 2 { print "component\tversion\torigin\torigin_version\tbuilt_by\tkind\tpath\tmember\tcopyright\trow\tsource" }
        {
            kind = get("kind"); path = get("path"); member = get("member")
            if (path !~ /^\// || index(path, build) == 1) {
                printf "altsum\t\t\t\t\t%s\t%s\t%s\t\t0\t\n", kind, path, member
                next
            }
            name = path (member == "" ? "" : "(" member ")")
            for (row = 1; row <= rows; row++) {
                if (name !~ files[row])
                    continue
                if (source[path] ~ from[row]) {
                    matched(row, source[path], source_version[path], "")
                    next
                }
                # Built-Using: "name (= version), name (= version)"
                n = split(built_using[path], used, /, */)
                for (i = 1; i <= n; i++) {
                    if (split(used[i], part, / \(= |\)/) >= 2 && part[1] ~ from[row]) {
                        matched(row, part[1], part[2], source[path] " " source_version[path])
                        next
                    }
                }
            }
            printf "  %s: %s of %s, built from %s\n", name,
                (kind == "shared" ? "a shared library" : kind == "member" ? "an archive member" : "an object file"),
                (origin_of[path] == "" ? "no Debian package" : "the Debian package " origin_of[path]),
                (source[path] == "" ? "no known source" : source[path]) >failures
        }
    ' "$work/rows" "$work/origins" "$work/inputs"
}

# The Debian sources of the components whose licences ask for their source,
# where their code is in the program itself: "NAME VERSION".
sources_asked_for() {
    awk -F'\t' "$named_fields"'
        FILENAME == ARGV[1] { asks[FNR - 1] = get("source") == "yes"; next }
        get("row") != 0 && get("kind") != "shared" && asks[get("row")] { print get("source") " " get("version") }
    ' "$work/rows" "$work/matched" | LC_ALL=C sort -u
}

# The program's licences, as one SPDX expression: altsum's, then those of
# the components whose code is in it, each once.
spdx_licence() {
    awk -F'\t' "$named_fields"'
        BEGIN { seen["MIT"] = 1 }
        FILENAME == ARGV[1] { licence[FNR - 1] = get("licence"); next }
        get("row") != 0 && get("kind") != "shared" && !(licence[get("row")] in seen) {
            seen[licence[get("row")]] = 1
            expression = expression " AND " licence[get("row")]
        }
        END { print "MIT" expression }
    ' "$work/rows" "$work/matched"
}

# The summary: each component, with its version, its licence (in FORMAT's
# names), where it came from, and what the link took from it.
summary() {
    awk -F'\t' -v format="$format" "$named_fields"'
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
        FILENAME == ARGV[1] { licence[FNR - 1] = get(format == "debian" ? "debian" : "licence"); next }
        get("row") == 0 { next }
        {
            key = get("component") " " get("version")
            if (!(key in row_of)) {
                keys[++key_count] = key
                row_of[key] = get("row")
            }
            built_from = get("source") " " get("version")
            origin = (get("origin") == "" ? "Debian'"'"'s source " built_from ", built by altsum'"'"'s build" \
                : get("origin") " " get("origin_version"))
            if (get("built_by") != "")
                origin = origin ", built from " built_from " by " get("built_by")
            if (!((key, origin) in seen)) {
                seen[key, origin] = 1
                origins[key] = origins[key] (origins[key] == "" ? "" : "; ") origin
            }
            file = get("path"); sub(/.*\//, "", file)
            if (get("kind") == "shared") {
                run_time[key] = add(run_time[key], file)
                next
            }
            if (get("kind") == "object")
                objects[key] = add(objects[key], file)
            else if (!((key, file) in members))
                archives[key] = archives[key] "\t" file
            members[key, file]++
        }
        END {
            for (k = 1; k <= key_count; k++) {
                key = keys[k]
                linked = objects[key]
                n = split(substr(archives[key], 2), archive, "\t")
                for (i = 1; i <= n; i++) {
                    count = members[key, archive[i]]
                    linked = add(linked, count " member" (count == 1 ? "" : "s") " of " archive[i])
                }
                print ""
                print key
                print "  licence:  " licence[row_of[key]]
                print "  from:     " fold(origins[key])
                if (linked != "")
                    print "  linked:   " fold(linked)
                if (run_time[key] != "")
                    print "  run time: " fold(run_time[key] ", from the system where the program runs: not part of this download")
            }
        }
    ' "$work/rows" "$work/matched"
}

# What the link took from each origin, file by file.
detail() {
    awk -F'\t' "$named_fields"'
        function flush() { if (line != "") print "    " line; line = "" }
        get("kind") == "shared" { next }
        {
            origin = (get("row") == 0 ? "altsum'"'"'s own build" \
                : get("origin") == "" ? get("source") " " get("version") ", built from Debian'"'"'s source" \
                : get("origin") " " get("origin_version"))
            file = get("path"); sub(/.*\//, "", file)
            if (origin != current) {
                flush()
                print ""
                print "  " origin
                current = origin
                archive = ""
            }
            if (get("kind") == "object") {
                if (archive != "" || line == "") { flush(); archive = "" }
                line = line (line == "" ? "" : " ") file
                next
            }
            if (file != archive) {
                flush()
                archive = file
                line = file ":"
            }
            if (length(line) + 1 + length(get("member")) > 68) {
                flush()
                line = "  "
            }
            line = line " " get("member")
        }
        END { flush() }
    ' "$work/matched" | sed 's/^    \(  \) /      /'
}

# The copyright files that the notice quotes: each origin's whose code is in
# the program, once for each distinct text, with the origins that share it:
# SUM<TAB>FILE<TAB>ORIGINS.
copyright_files() {
    awk -F'\t' "$named_fields"'
        get("row") != 0 && get("kind") != "shared" {
            print get("copyright") "\t" (get("origin") == "" ? get("source") " " get("version") : get("origin"))
        }
    ' "$work/matched" | LC_ALL=C sort -u | while IFS="$tab" read -r file origin; do
        [ -f "$file" ] || fail "$origin has no copyright file at $file"
        printf '%s\t%s\t%s\n' "$(sha256sum <"$file" | cut -d' ' -f1)" "$file" "$origin"
    done | awk -F'\t' '
        !($1 in file) { order[++n] = $1; file[$1] = $2 }
        { origins[$1] = origins[$1] (origins[$1] == "" ? "" : " ") $3 }
        END { for (i = 1; i <= n; i++) print order[i] "\t" file[order[i]] "\t" origins[order[i]] }
    '
}

# The licence texts that the rows of the components in the program ask
# for, each once.
licence_texts() {
    awk -F'\t' "$named_fields"'
        FILENAME == ARGV[1] { texts[FNR - 1] = get("texts"); next }
        get("row") != 0 && get("kind") != "shared" { n = split(texts[get("row")], name, " "); for (i = 1; i <= n; i++) print name[i] }
    ' "$work/rows" "$work/matched" | LC_ALL=C sort -u
}

# Prints a file under a heading that names it.
with_heading() {
    echo
    echo "========================================================================"
    echo "$1"
    echo "========================================================================"
    echo
    cat "$2"
}

text_notice() {
    echo "altsum $version: what $program is made of, and under which licences"
    echo
    echo "$program is altsum's own code, under the MIT licence (LICENSE, beside"
    echo "this file), linked with parts of the software below, each under its own"
    echo "licence: the files that the link took in, from Debian's packages or"
    echo "built from Debian's sources."
    summary
    echo
    echo "What the link took from each of them:"
    detail
    echo
    echo "Below: the copyright file of each of them that the link took code from,"
    echo "as Debian gives it, and the licence texts that these name."
    copyright_files | while IFS="$tab" read -r _ file origins; do
        with_heading "The copyright file of $origins" "$file"
    done
    licence_texts | while IFS= read -r text; do
        [ -f "/usr/share/common-licenses/$text" ] || fail "no licence text $text in /usr/share/common-licenses"
        with_heading "$text (/usr/share/common-licenses/$text)" "/usr/share/common-licenses/$text"
    done
}

# A text quoted as a field of Debian's format.
quote() { sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$@"; }

# Debian's format: altsum's own licence comes from LICENSES/MIT.txt; each
# other licence's paragraph quotes the copyright files of the components
# under it, which leave the texts that every Debian system has to
# /usr/share/common-licenses.
debian_copyright() {
    holders=$(sed -n 's/^Copyright (c) //p' "$mit")
    [ -n "$holders" ] || fail "no copyright line in $mit"
    awk -F'\t' "$named_fields"'
        FILENAME == ARGV[1] { debian[FNR - 1] = get("debian"); holders[FNR - 1] = get("holders"); next }
        FNR == 2 { print "licence\tholders\tcopyright" }
        get("row") != 0 && get("kind") != "shared" {
            if (debian[get("row")] == "") {
                print "notice: " get("component") " has no licence name for a .deb in the table" > "/dev/stderr"
                exit 1
            }
            print debian[get("row")] "\t" holders[get("row")] "\t" get("copyright")
        }
    ' "$work/rows" "$work/matched" >"$work/debian-licences"
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: altsum"
    echo "Comment: $program is altsum's own code, linked with parts of the software"
    echo " below, each under its own licence: the files that the link took in, from"
    echo " Debian's packages or built from Debian's sources."
    summary | quote
    echo
    echo "Files: *"
    echo "Copyright: $holders"
    echo "License: Expat"
    echo
    echo "Files: $program"
    echo "Copyright: $holders"
    awk -F'\t' 'FNR > 1 && !seen[$2]++ { print " " $2 }' "$work/debian-licences"
    printf 'License: Expat'
    awk -F'\t' 'FNR > 1 && !seen[$1]++ { printf " and %s", $1 }' "$work/debian-licences"
    echo
    echo
    echo "License: Expat"
    sed -n '/^Permission/,$p' "$mit" | quote
    awk -F'\t' 'FNR > 1 && !seen[$1]++ { print $1 }' "$work/debian-licences" | while IFS= read -r licence; do
        echo
        echo "License: $licence"
        awk -F'\t' -v licence="$licence" 'FNR > 1 && $1 == licence { print $3 }' "$work/debian-licences" |
            LC_ALL=C sort -u | while IFS= read -r file; do
            printf '%s\t%s\n' "$(sha256sum <"$file" | cut -d' ' -f1)" "$file"
        done | awk -F'\t' '!seen[$1]++ { print $2 }' | {
            quoted=
            while IFS= read -r file; do
                [ -z "$quoted" ] || echo " ."
                quote "$file"
                quoted=1
            done
        }
    done
}

case $format in
text | debian) ;;
*) fail "no such format: $format (text or debian)" ;;
esac
[ -s "$map" ] || fail "no link map at $map"
mkdir -p "$out_dir"

link_inputs >"$work/inputs"
[ "$(wc -l <"$work/inputs")" -gt 1 ] || fail "$map lists no input of the link"
origins "$work/inputs" >"$work/origins"
component_rows >"$work/rows"
# In the table's order, then by version, origin, file and member.
components | {
    IFS= read -r names
    printf '%s\n' "$names"
    key() { printf '%s\n' "$names" | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
    LC_ALL=C sort -t"$tab" -k"$(key row),$(key row)n" -k"$(key version),$(key version)" \
        -k"$(key origin),$(key origin)" -k"$(key path),$(key path)" -k"$(key member),$(key member)"
} >"$work/matched"
if [ -s "$work/failures" ]; then
    fail "no row of $table covers these inputs of the link of $program:
$(cat "$work/failures")
A new row must give the terms under which it may ship."
fi
sources_asked_for >"$out_dir/sources"
spdx_licence >"$out_dir/licence"
case $format in
text) text_notice >"$out_dir/NOTICE" ;;
debian) debian_copyright >"$out_dir/copyright" ;;
esac
