#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks the checks of the documents on small fixtures: doc-examples.sh fails
# on an example whose output differs from the document's, and on documents
# with no example; diagnostics.sh on a message that the manual page lacks;
# changelogs.sh on a version that a changelog has no entry for; texts.sh on
# a text of the program that a document, the manual page or the benchmark
# writes otherwise; download-table.sh on a README whose CPUs are not the
# table's. Each must pass on the fixture that agrees.
#
#   document-checks-test.sh
set -u
test=document-checks-test
. "$(dirname "$0")/check-test-common.sh"

# Runs a check and checks that it passes or fails as VERDICT says.
expect() {
    verdict=$1 name=$2
    shift 2
    "$@" >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output" "${reason-}"
    reason=
}

# A stand-in program that writes what altsum writes for 5.
printf '#!/bin/sh\nprintf "Enter the value for n: \\nSum of the first n terms= 3"\n' >"$work/program"
chmod +x "$work/program"
printf 'Run it:\n\n    $ printf 5 | altsum; echo\n    Enter the value for n:\n    Sum of the first n terms= 3\n' >"$work/right.md"
printf 'Run it:\n\n    $ printf 5 | altsum; echo\n    Enter the value for n:\n    Sum of the first n terms= 4\n' >"$work/wrong.md"
printf 'No example here.\n' >"$work/none.md"
expect pass "an example that the program bears out" sh "$here/doc-examples.sh" "$work/program" "$work/right.md"
expect fail "an example with another result" sh "$here/doc-examples.sh" "$work/program" "$work/wrong.md"
expect fail "documents with no example" sh "$here/doc-examples.sh" "$work/program" "$work/none.md"

printf 'int main() { return fail("it went wrong"); }\n' >"$work/main.cpp"
printf '.SH DIAGNOSTICS\n.TP\n.B altsum: it went wrong\nWhat went wrong.\n.SH AUTHORS\n' >"$work/right.1"
printf '.SH DIAGNOSTICS\n.TP\n.B altsum: something else\nWhat went wrong.\n.SH AUTHORS\n' >"$work/wrong.1"
expect pass "a message that the manual page has" sh "$here/diagnostics.sh" "$work/main.cpp" "$work/right.1"
expect fail "a message that the manual page lacks" sh "$here/diagnostics.sh" "$work/main.cpp" "$work/wrong.1"

printf 'altsum (1.1) unstable; urgency=medium\n' >"$work/debian"
printf '* Wed Dec 16 2026 Someone <someone@example.org> - 1.1-1\n' >"$work/rpm"
expect pass "changelogs with the version" sh "$here/changelogs.sh" 1.1 "$work/debian" "$work/rpm"
expect fail "a Debian changelog without it" sh "$here/changelogs.sh" 1.2 "$work/debian" "$work/rpm"
printf 'altsum (1.2) unstable; urgency=medium\n' >"$work/debian-1.2"
expect fail "an RPM changelog without it" sh "$here/changelogs.sh" 1.2 "$work/debian-1.2" "$work/rpm"

# The program's texts wherever they are written: the stand-in's, in a
# README, a manual page and the benchmark's copy that agree; then in one of
# them changed, or a signal's status gone from the manual page.
printf 'At a console:\n\n    $ altsum\n    Enter the value for n: 5\n\n    Sum of the first n terms= 3$\n' >"$work/texts.md"
manual() {
    printf '.SH DESCRIPTION\n.RB \\(lq "Enter\\ the\\ value\\ for\\ n:\\ " \\(rq\n'
    printf '.RB \\(lq "Sum\\ of\\ the\\ first\\ n\\ terms=\\ " \\(rq\n'
    printf '.SH EXAMPLES\n.EX\n$ altsum\nEnter the value for n: 5\n\nSum of the first n terms= 3$\n.EE\n'
    printf '.SH DIAGNOSTICS\nCtrl-C ends it by the\n.B SIGINT\nsignal (status %s in a shell).\n' "$1"
    printf 'The\n.B SIGPIPE\nsignal ends it (status 141 in a shell).\nThe\n.B SIGXFSZ\nsignal ends it (status 153 in a shell).\n'
}
manual 130 >"$work/texts.1.in"
manual 2 >"$work/wrong-signal.1.in"
sed 's/value for n/count/' "$work/texts.1.in" >"$work/wrong-prompt.1.in"
printf 'int main(void)\n{\n    printf("Enter the value for n: ");\n    printf("\\nSum of the first n terms= %%d", 3);\n}\n' >"$work/bench.c"
sed 's/Sum of/Total of/' "$work/bench.c" >"$work/wrong-bench.c"
sed 's/value for n:/value of n:/' "$work/texts.md" >"$work/wrong-texts.md"
texts() { sh "$here/texts.sh" "$work/program" "$@"; }
expect pass "texts that agree everywhere" texts "$work/texts.1.in" "$work/bench.c" "$work/texts.md"
expect_failure "wrong-texts.md: its terminal example shows" "a README with another prompt" \
    texts "$work/texts.1.in" "$work/bench.c" "$work/wrong-texts.md"
expect_failure "wrong-prompt.1.in: its terminal example shows" "a manual page with another prompt" \
    texts "$work/wrong-prompt.1.in" "$work/bench.c" "$work/texts.md"
expect_failure "wrong-bench.c does not write the result line" "a benchmark with another result line" \
    texts "$work/texts.1.in" "$work/wrong-bench.c" "$work/texts.md"
expect_failure "does not say that the SIGINT signal ends the program, with status 130" \
    "a manual page without Ctrl-C's status" texts "$work/wrong-signal.1.in" "$work/bench.c" "$work/texts.md"

# A table of two CPUs, the second without an RPM, as its reader gives it.
printf '#!/bin/sh\ncase $2 in\ndeb) printf "amd64\\narm64\\n" ;;\nrpm) printf "x86_64\\n\\n" ;;\nprocessor) printf "x86_64\\naarch64\\n" ;;\nesac\n' >"$work/table.sh"
downloads() {
    printf '| file | for |\n|---|---|\n'
    printf '| `altsum_<version>_<arch>.deb` | Debian, on the CPU that `dpkg --print-architecture` names: %s |\n' "$1"
    printf '| `altsum-<version>-1.<arch>.rpm` | Fedora, on the CPU that `uname -m` names: `x86_64` |\n'
    printf '| `altsum-<version>-<cpu>-linux.tar.gz` | any Linux: `<cpu>` is what `uname -m` names, `x86_64` and `aarch64` (`uname -m` says `arm64` on some) |\n'
}
downloads '`amd64`, `arm64` (ARMv8)' >"$work/README-right.md"
downloads '`amd64`, `arm64`, `sparc64`' >"$work/README-more.md"
downloads '`amd64`' >"$work/README-fewer.md"
expect pass "a README that names the table's CPUs" sh "$here/download-table.sh" "$work/README-right.md" "$work/table.sh"
expect_failure "names amd64 arm64 sparc64 where the table of Linux CPUs' column deb has amd64 arm64" \
    "a README that names a CPU the table lacks" sh "$here/download-table.sh" "$work/README-more.md" "$work/table.sh"
expect_failure "names amd64 where the table of Linux CPUs' column deb has amd64 arm64" \
    "a README that leaves a CPU out" sh "$here/download-table.sh" "$work/README-fewer.md" "$work/table.sh"

finish
