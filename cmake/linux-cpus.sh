#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Reads the table of Linux CPUs, linux-cpus.txt beside this file (which says
# what each column holds), for shell scripts.
#
#   linux-cpus.sh column COLUMN      COLUMN of every row, one line each
#   linux-cpus.sh row COLUMN VALUE   the row whose COLUMN is VALUE, as shell
#                                    assignments to the columns' names, for
#                                    eval; fails when there is none
set -eu
table=$(dirname "$0")/linux-cpus.txt
columns="deb triple processor rpm toolchain qemu qemu_model baseline protection tarball beyond"
awk -F'|' -v mode="$1" -v column="$2" -v value="${3:-}" -v columns="$columns" '
    BEGIN { n = split(columns, names, " "); for (i = 1; i <= n; i++) if (names[i] == column) key = i }
    /^#/ { next }
    {
        for (i = 1; i <= NF; i++) { gsub(/^ +| +$/, "", $i); if ($i == "-") $i = "" }
        if (mode == "column") { print $key; next }
        if ($key != value) next
        for (i = 1; i <= n; i++) { v = $i; gsub(/\047/, "\047\\\047\047", v); printf "%s=\047%s\047\n", names[i], v }
        found = 1
        exit
    }
    END { if (mode == "row" && !found) { print "linux-cpus.sh: no row whose " column " is " value > "/dev/stderr"; exit 1 } }
' "$table"
