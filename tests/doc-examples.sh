#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Runs the examples in the documents against the built program and checks
# that it writes what they show, byte for byte. An example is a command line
# that begins with "$ " in an indented block of Markdown, or in a .EX block
# of a manual page, followed by the lines it prints (standard output and
# standard error together), up to an empty line or the next command. A bare
# "$ altsum", which a person answers at a console, is not run (texts.sh
# checks its texts). Blanks at the ends of lines are not compared: documents
# do not keep them.
#
#   doc-examples.sh PROGRAM DOCUMENT...
#
# PROGRAM is run as `altsum`. When it is a Windows .exe, only the examples
# that run `wine altsum.exe` are run, with the Wine of the environment;
# otherwise only the others.
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
case $program in
*.exe) windows=yes ;;
*) windows=no ;;
esac
printf '#!/bin/sh\nexec "%s" "$@"\n' "$program" >"$work/bin/altsum"
chmod +x "$work/bin/altsum"
ln -s "$program" "$work/run/altsum.exe"

# Writes each example of a document as "$ COMMAND", its lines, then a line
# holding only a NUL-free marker, in the plain text that a reader sees.
examples_of() {
    case $1 in
    *.1 | *.1.in)
        sed -n '/^\.EX$/,/^\.EE$/p' "$1" | sed -e '/^\.E[XE]$/d' \
            -e 's/\\(aq/'"'"'/g' -e 's/\\-/-/g' -e 's/\\e/\\/g'
        ;;
    *)
        sed -n 's/^    //p; /^$/p' "$1"
        ;;
    esac | awk '
        /^\$ / { if (cmd != "") print "@@end"; cmd = $0; if ($0 == "$ altsum") cmd = ""; else print; next }
        cmd != "" && /^$/ { print "@@end"; cmd = ""; next }
        cmd != "" { print }
        END { if (cmd != "") print "@@end" }'
}

checked=0
failed=0
for document in "$@"; do
    examples_of "$document" >"$work/examples"
    while IFS= read -r line; do
        case $line in
        '$ '*)
            command=${line#\$ }
            : >"$work/expected"
            ;;
        @@end)
            case $command in
            *"wine altsum.exe"*) [ "$windows" = yes ] || continue ;;
            *wine*) continue ;;
            *) [ "$windows" = no ] || continue ;;
            esac
            (cd "$work/run" && PATH="$work/bin:$PATH" sh -c "$command") 2>&1 |
                sed 's/[[:blank:]]*$//' >"$work/got" || true
            checked=$((checked + 1))
            if ! cmp -s "$work/expected" "$work/got"; then
                printf 'doc-examples: %s: $ %s\nexpected:\n' "$document" "$command" >&2
                cat "$work/expected" >&2
                printf 'got:\n' >&2
                cat "$work/got" >&2
                failed=1
            fi
            ;;
        *)
            printf '%s\n' "$line" >>"$work/expected"
            ;;
        esac
    done <"$work/examples"
done
if [ "$checked" -eq 0 ]; then
    echo "doc-examples: no example to run in $*" >&2
    exit 1
fi
echo "doc-examples: $checked examples checked"
exit "$failed"
