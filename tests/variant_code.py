# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks that each variant of sum's loop is compiled for its vector width:
the baseline's code uses xmm registers and none wider, the AVX2 variant's
ymm, the AVX-512 variant's zmm. A variant built without its -m flag still
gives every right result, on every CPU; only its code shows the fault.

    variant_code.py OBJECT...   (the objects of a target with sum's variants)
"""
import os
import re
import subprocess
import sys

# The object of each variant, its registers, and those wider than them.
WIDTHS = {"sum_baseline.cpp.o": ("xmm", "[yz]mm"), "sum_avx2.cpp.o": ("ymm", "zmm"),
          "sum_avx512.cpp.o": ("zmm", None)}


def check(objects):
    problems, found = [], 0
    for path in objects:
        if os.path.basename(path) not in WIDTHS:
            continue
        width, wider = WIDTHS[os.path.basename(path)]
        found += 1
        code = subprocess.run(["objdump", "-d", "--no-show-raw-insn", path], check=True,
                              capture_output=True, text=True).stdout
        if f"%{width}" not in code:
            problems.append(f"{path}: expected {width} instructions, found none")
        if wider:
            lines = [line for line in code.splitlines() if re.search(f"%{wider}", line)]
            if lines:
                problems.append(f"{path}: has registers wider than {width}:\n" + "\n".join(lines[:3]))
    if found == 0:
        problems.append(f"no variant among the objects: {' '.join(objects)}")
    return problems


def main(argv):
    problems = check(argv)
    for problem in problems:
        print(f"variant-code: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
