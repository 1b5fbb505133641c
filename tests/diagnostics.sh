#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that every message the program writes on an error, as the calls of
# fail and fail_with_reason in MAIN_SOURCE spell it, stands word for word,
# after "altsum: ", among the entries of the manual page's DIAGNOSTICS.
#
#   diagnostics.sh MAIN_SOURCE MANUAL_PAGE
set -eu
messages=$(sed -n 's/.*fail\(_with_reason\)\{0,1\}("\([^"]*\)".*/\2/p' "$1")
if [ -z "$messages" ]; then
    echo "diagnostics: no message found in $1" >&2
    exit 1
fi
# The entries' lines as a reader sees them: macros, quotes and escapes gone.
entries=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.SH [^D]/p' "$2" |
    sed -n 's/^\.BI\{0,1\} //p' | sed -e 's/"//g' -e 's/\\-/-/g')
echo "$messages" | while IFS= read -r message; do
    if ! printf '%s\n' "$entries" | grep -qF "altsum: $message"; then
        echo "diagnostics: \"altsum: $message\" is not in the DIAGNOSTICS of $2, which has:" >&2
        printf '%s\n' "$entries" >&2
        exit 1
    fi
done
