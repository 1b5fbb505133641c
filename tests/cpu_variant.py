# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Runs COMMAND with ALTSUM_EXPECTED_VARIANT set to the variant of sum's
loop that this machine's CPU calls for: the widest of the VARIANTs built in
that the CPU's own flags allow, as the kernel gives them in /proc/cpuinfo
(where it leaves out what the OS does not enable, AVX-512's registers among
them).

    cpu_variant.py VARIANT... -- COMMAND...
"""
import os
import sys

# Each variant, and the CPU's flag that it needs, narrowest first.
NEEDS = [("avx2", "avx2"), ("avx512", "avx512f")]


def expected_variant(built, cpuinfo):
    flags = next((line.split(":", 1)[1].split() for line in cpuinfo.splitlines()
                  if line.startswith("flags")), [])
    expected = "baseline"
    for variant, flag in NEEDS:
        if variant in built and flag in flags:
            expected = variant
    return expected


def main(argv):
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        print(__doc__.rsplit("\n\n", 1)[1], file=sys.stderr)
        return 2
    split = argv.index("--")
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        expected = expected_variant(argv[:split], f.read())
    print(f"cpu-variant: this CPU calls for {expected}", flush=True)
    os.environ["ALTSUM_EXPECTED_VARIANT"] = expected
    command = argv[split + 1:]
    os.execvp(command[0], command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
