#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the README's table of downloads names the CPUs of the table of
# Linux CPUs, each list as the table's column: the .deb's row its deb
# column, the RPM's its rpm column (the rows that have one), the tarball's
# its processor column. A row's CPUs are the names in backquotes after the
# word "names" in its second cell, remarks in brackets aside.
#
#   download-table.sh README [TABLE]
#
# TABLE is the table's reader, cmake/linux-cpus.sh unless given.
set -eu
readme=$1
reader=${2:-$(dirname "$0")/../cmake/linux-cpus.sh}
failed=0

# row_cpus PATTERN: the CPUs of the README's row whose file name matches
# PATTERN, one a line, sorted.
row_cpus() {
    grep -E "^\\| \`$1\`" "$readme" | head -n 1 | cut -d'|' -f3 |
        sed -e 's/([^)]*)//g' -e 's/.*names[:,]//' | grep -o '`[^`]*`' | tr -d '`' | LC_ALL=C sort
}

compare() {
    row_cpus "$1" >"$work/readme-cpus"
    sh "$reader" column "$2" | grep -v '^$' | LC_ALL=C sort >"$work/table-cpus"
    if ! cmp -s "$work/readme-cpus" "$work/table-cpus"; then
        echo "download-table: the row of $1 in $readme names $(tr '\n' ' ' <"$work/readme-cpus")where the table of Linux CPUs' column $2 has $(tr '\n' ' ' <"$work/table-cpus")" >&2
        failed=1
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compare 'altsum_<version>_<arch>\.deb' deb
compare 'altsum-<version>-1\.<arch>\.rpm' rpm
compare 'altsum-<version>-<cpu>-linux\.tar\.gz' processor
exit "$failed"
