#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks model-refuses.sh's verdicts, its failing ones above all: a stand-in
# emulator runs a stand-in probe, which does, as each model, what the case
# says, and model-refuses.sh must pass or fail as the case expects.
#
#   model-refuses-test.sh
set -u
test=model-refuses-test
. "$(dirname "$0")/check-test-common.sh"

# The stand-in emulator: "emulator -cpu MODEL PROBE [beyond]" runs the probe
# with MODEL in its environment.
cat >"$work/emulator" <<'STUB'
#!/bin/sh
[ "$1" = -cpu ] || exit 2
MODEL=$2 && export MODEL && shift 2
exec "$@"
STUB
# The stand-in probe: asked for nothing, it does what NOTHING says; asked
# for the instruction, what BASELINE or CAPABLE says, by the model it runs
# as. "exit N" exits N; a signal's name ends it by that signal.
cat >"$work/probe" <<'STUB'
#!/bin/sh
if [ "$#" -eq 0 ]; then does=$NOTHING; elif [ "$MODEL" = baseline ]; then does=$BASELINE; else does=$CAPABLE; fi
case $does in
exit*) exit "${does#exit }" ;;
*) kill -s "$does" $$ ;;
esac
STUB
chmod +x "$work/emulator" "$work/probe"

# case                                    nothing  as the baseline  as a capable model  verdict
while IFS='|' read -r name nothing baseline capable verdict; do
    NOTHING=$nothing BASELINE=$baseline CAPABLE=$capable \
        sh "$here/model-refuses.sh" "$work/probe" baseline capable "$work/emulator" >"$work/output" 2>&1
    expect_verdict "$name" "$verdict" $? "$work/output"
done <<'CASES'
refused with SIGILL, run by the capable model|exit 0|ILL|exit 0|pass
refused with SIGFPE, run by the capable model|exit 0|FPE|exit 0|pass
run by the baseline model|exit 0|exit 0|exit 0|fail
a crash for another reason: SIGSEGV|exit 0|SEGV|exit 0|fail
a crash for another reason: SIGABRT|exit 0|ABRT|exit 0|fail
an exit with a failure|exit 0|exit 1|exit 0|fail
refused by the capable model too|exit 0|ILL|ILL|fail
a probe that fails when asked for nothing|exit 1|ILL|exit 0|fail
CASES
finish
