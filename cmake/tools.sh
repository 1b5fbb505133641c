#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Reads the table of tools, tools.txt beside this file (which says what each
# column holds): the one reader of it, for shell scripts (.ci/run, before it
# has installed anything), for CMake through tools.cmake and for Python
# through tests/tools.py. It needs nothing but the shell: no other program,
# nor a PATH.
#
#   tools.sh rows             every row, one a line: its tool, kind, package
#                             and needed_by, separated by tabs
#   tools.sh packages         every package of the table, once each, in the
#                             table's order
#   tools.sh needed-by WORD   each tool whose needed_by names WORD, one a
#                             line: its tool, kind and package, separated by
#                             tabs
#   tools.sh find NAME...     each NAME, one a line, as NAME, kind and package,
#                             separated by tabs, from the first row whose tool
#                             is NAME or a pattern that matches it (qemu-*);
#                             fails, naming each NAME that has no row
set -eu
case $0 in
*/*) table=${0%/*}/tools.txt ;;
*) table=tools.txt ;;
esac
tab=$(printf '\t')

trim() {
    trimmed=${1#"${1%%[! ]*}"}
    trimmed=${trimmed%"${trimmed##*[! ]}"}
}

# Calls the command given with each row's tool, kind, package and needed_by
# set, in the table's order.
each_row() {
    named=
    while IFS='|' read -r tool kind package needed_by; do
        trim "$tool"
        tool=$trimmed
        case $tool in '#'* | '') continue ;; esac
        if [ -z "$named" ]; then
            named=yes
            continue
        fi
        trim "$kind"
        kind=$trimmed
        trim "$package"
        package=$trimmed
        trim "$needed_by"
        needed_by=$trimmed
        "$@"
    done <"$table"
}

print_row() {
    printf '%s\t%s\t%s\t%s\n' "$tool" "$kind" "$package" "$needed_by"
}

print_new_package() {
    case $listed in
    *" $package "*) ;;
    *)
        listed="$listed$package "
        printf '%s\n' "$package"
        ;;
    esac
}

print_if_needed() {
    case " $needed_by " in
    *" $word "*) printf '%s\t%s\t%s\n' "$tool" "$kind" "$package" ;;
    esac
}

# The first row whose tool matches NAME sets found.
match_name() {
    if [ -z "$found" ]; then
        # shellcheck disable=SC2254 # the tool is a pattern
        case $name in
        $tool) found="$name$tab$kind$tab$package" ;;
        esac
    fi
}

case ${1-} in
rows)
    each_row print_row
    ;;
packages)
    listed=" "
    each_row print_new_package
    ;;
needed-by)
    word=$2
    each_row print_if_needed
    ;;
find)
    shift
    status=0
    for name in "$@"; do
        found=
        each_row match_name
        if [ -n "$found" ]; then
            printf '%s\n' "$found"
        else
            printf 'tools.sh: the table of tools (%s) has no row for %s\n' "$table" "$name" >&2
            status=1
        fi
    done
    exit "$status"
    ;;
*)
    echo "usage: tools.sh rows | packages | needed-by WORD | find NAME..." >&2
    exit 2
    ;;
esac
