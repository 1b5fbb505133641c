#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that the texts the program writes, the prompt and the head of the
# result line, as PROGRAM writes them for 5, are the same wherever else
# they are written: in the terminal example of each document (the lines
# after a bare "$ altsum": the prompt with 5 typed behind it, an empty line,
# the result line with the shell's prompt behind the 3), in the manual
# page's description, quoted as .RB \(lq "..." \(rq, and in the
# benchmark's copy of the dialogue. And that the manual page names each
# signal that ends the program with the status that a shell shows for it.
# Each failure names the file to edit.
#
#   texts.sh PROGRAM MANUAL_PAGE_SOURCE BENCHMARK_COPY DOCUMENT...
set -eu
program=$1
manual=$2
bench=$3
shift 3
failed=0
fail() {
    printf 'texts: %s\n' "$*" >&2
    failed=1
}

newline='
'
output=$(printf '5\n' | "$program")
prompt=${output%%"$newline"*}
result_head=${output#*"$newline"}
result_head=${result_head%3}
[ "$prompt$newline${result_head}3" = "$output" ] ||
    { echo "texts: $program wrote no prompt and result line for 5: $output" >&2; exit 1; }

# The manual page's text as a reader sees it: its escapes undone.
plain() { sed -e 's/\\ / /g' -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' "$1"; }

# The terminal example of each document: a Markdown block indented by four,
# or a .EX block of the manual page.
for document in "$@" "$manual"; do
    case $document in
    *.1.in) example=$(plain "$document" | sed -n '/^\.EX$/,/^\.EE$/p' | grep -A3 -x '\$ altsum' || true) ;;
    *) example=$(sed -n 's/^    //p; /^$/p' "$document" | grep -A3 -x '\$ altsum' || true) ;;
    esac
    [ -n "$example" ] || { fail "$document has no terminal example (\$ altsum)"; continue; }
    expected=$(printf '$ altsum\n%s5\n\n%s3$' "$prompt" "$result_head")
    [ "$example" = "$expected" ] ||
        fail "$document: its terminal example shows
$example
where the program writes
$expected"
done

quoted=$(plain "$manual" | sed -n 's/^\.RB \\(lq "\(.*\)" \\(rq.*/\1/p')
for text in "$prompt" "$result_head"; do
    printf '%s\n' "$quoted" | grep -qxF -- "$text" ||
        fail "$manual does not quote \"$text\", which the program writes, in its description"
done

grep -qF "printf(\"$prompt\")" "$bench" || fail "$bench does not write the prompt \"$prompt\" that the program writes"
grep -qF "printf(\"\\n$result_head%d\"" "$bench" ||
    fail "$bench does not write the result line \"$result_head\" that the program writes"

# The status that sh gives a command that the signal ends: the one whose
# name, as kill -l gives it, is the signal's.
signal_status() {
    status=129
    while [ "$(kill -l "$status")" != "$1" ]; do
        status=$((status + 1))
        [ "$status" -lt 256 ] || { echo "texts: sh knows no signal $1" >&2; exit 1; }
    done
    echo "$status"
}

# The signals that end the program, as the manual page has them: Ctrl-C's,
# a reader gone from a pipe, a file-size limit.
for signal in INT PIPE XFSZ; do
    status=$(signal_status "$signal")
    plain "$manual" | tr '\n' ' ' | grep -qE "SIG$signal signal[^.]*status $status in a shell" ||
        fail "$manual does not say that the SIG$signal signal ends the program, with status $status in a shell"
done
exit "$failed"
