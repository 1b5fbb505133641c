# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks that the CPU model that a row of the test matrix runs as refuses
what the CPU's baseline lacks, and that the probe tests the instruction
that the table of Linux CPUs means. Run by EMULATOR as BASELINE_MODEL,
PROBE (tests/beyond_baseline.cpp) must run to its end when it is asked for
nothing, and die at its one instruction beyond the baseline when it is
asked to run it: by SIGILL, or by SIGFPE where QEMU takes the instruction
for one of a facility turned off (the vector facility on s390x). Run as
CAPABLE_MODEL, which has the instruction, it must run it to its end: an
instruction that every model refuses (a mistyped encoding, say) would
otherwise pass for one beyond the baseline.

    model_refuses.py PROBE BASELINE_MODEL CAPABLE_MODEL EMULATOR [OPTION...]

runs EMULATOR -cpu MODEL OPTION... PROBE [beyond]
"""
import resource
import signal
import subprocess
import sys

REFUSALS = (signal.SIGILL, signal.SIGFPE)


def no_core():
    # QEMU writes the core of a program that a signal ends.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def ending(status):
    return f"signal {signal.Signals(-status).name}" if status < 0 else f"status {status}"


def check(probe, baseline_model, capable_model, emulator):
    """What is wrong, or None; and what was seen."""
    def run(model, *arguments):
        return subprocess.run([emulator[0], "-cpu", model, *emulator[1:], probe, *arguments],
                              stderr=subprocess.DEVNULL, preexec_fn=no_core).returncode

    status = run(baseline_model)
    if status != 0:
        return (f"as {baseline_model}, the probe ended with {ending(status)} without running "
                "the instruction beyond the baseline")
    status = run(baseline_model, "beyond")
    if status == 0:
        return f"{baseline_model} ran the instruction beyond the baseline: it takes what the baseline lacks"
    if -status not in REFUSALS:
        return (f"as {baseline_model}, the probe ended with {ending(status)} at the instruction "
                "beyond the baseline, not by SIGILL or SIGFPE")
    status = run(capable_model, "beyond")
    if status != 0:
        return (f"as {capable_model}, which has it, the instruction beyond the baseline ended "
                f"the probe with {ending(status)}: it is not the instruction that the table means")
    return None


def main(argv):
    if len(argv) < 4:
        print(__doc__.rsplit("\n\n", 2)[1], file=sys.stderr)
        return 2
    problem = check(argv[0], argv[1], argv[2], argv[3:])
    if problem:
        print(f"model-refuses: {problem}", file=sys.stderr)
        return 1
    print(f"model-refuses: {argv[1]} refuses the instruction beyond the baseline, "
          f"which {argv[2]} runs to its end")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
