#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Reads the table of Linux CPUs, linux-cpus.txt beside this file (which says
# what each column holds), by the names its first line gives the columns:
# the one reader of its format, for shell scripts, for CMake through
# linux-cpus.cmake and for Python through tests/linux_cpus.py.
#
#   linux-cpus.sh rows               the columns' names, then every row, one
#                                    line each, the values separated by tabs
#   linux-cpus.sh column COLUMN      COLUMN of every row, one line each
#   linux-cpus.sh row COLUMN VALUE   the row whose COLUMN is VALUE, as shell
#                                    assignments to the columns' names, for
#                                    eval; fails when there is none
#   linux-cpus.sh cmake COLUMN VALUE the same row as CMake's set() commands,
#                                    for cmake_language(EVAL), each column's
#                                    name after "cpu_"; none when there is
#                                    no such row
set -eu
table=$(dirname "$0")/linux-cpus.txt
awk -F'|' -v mode="$1" -v column="${2-}" -v value="${3:-}" '
    /^#/ { next }
    { for (i = 1; i <= NF; i++) { gsub(/^ +| +$/, "", $i); if ($i == "-") $i = "" } }
    mode == "rows" {
        for (i = 1; i <= NF; i++) printf "%s%s", $i, (i < NF ? "\t" : "\n")
        next
    }
    !n {
        n = NF
        for (i = 1; i <= n; i++) { names[i] = $i; if ($i == column) key = i }
        if (!key) { print "linux-cpus.sh: the table has no column " column > "/dev/stderr"; exit 2 }
        next
    }
    mode == "column" { print $key; next }
    $key == value {
        for (i = 1; i <= n; i++) {
            if (mode == "cmake") {
                # A bracket argument whose closing bracket the value lacks.
                eq = "="
                while (index($i, "]" eq "]")) eq = eq "="
                printf "set(cpu_%s [%s[%s]%s])\n", names[i], eq, $i, eq
            } else {
                v = $i
                gsub(/\047/, "\047\\\047\047", v)
                printf "%s=\047%s\047\n", names[i], v
            }
        }
        found = 1
        exit
    }
    END { if (mode == "row" && !found && key) { print "linux-cpus.sh: no row whose " column " is " value > "/dev/stderr"; exit 1 } }
' "$table"
