# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""Checks that the programs of a row of the table of Linux CPUs are built
for Debian's baseline of the row's CPU, as Debian's own compiler for it,
<triple>-gcc, defines that baseline, rather than as the table says: the
attributes that `readelf -A` shows of the architecture or ISA, its
extensions and the FP ABI must be those of an object that <triple>-gcc
makes with its defaults (none, where the family records none); and the
instructions that its configuration leaves out must be in none of them:
with --with-madd4=no, MIPS's four-operand multiply-adds; with
--with-lxc1-sxc1=no, its indexed floating-point loads and stores. A build
that drifted past the baseline shows here even where the tests run it on a
CPU model that takes what it drifted to. Every program given is checked:
the dynamic one and the tarball's static one, which holds musl's code too.

A row of a CPU family that this check does not know fails, naming the row:
what its objects record of the baseline must be said here first.

    baseline_attributes.py DEB PROGRAM...   (DEB: the row's Debian name)
"""
import os
import re
import subprocess
import sys
import tempfile

import linux_cpus

# What each family's objects record of the baseline, by the start of the
# triple's CPU: ARM's architecture, profile, FP and SIMD architectures and
# FP argument passing; MIPS's ISA, ISA extension, ASEs and FP ABI; RISC-V's
# ISA string. x86, AArch64, POWER and z record none of it.
ARM = re.compile(r"(Tag_(CPU_arch|CPU_arch_profile|FP_arch|Advanced_SIMD_arch|MVE_arch|"
                 r"ABI_VFP_args)):.*")
MIPS = re.compile(r"(ISA|ISA Extension|FP ABI):.*")
RISCV = re.compile(r"Tag_RISCV_arch:.*")
NOTHING = None
FAMILIES = [("arm", ARM), ("aarch64", NOTHING), ("mips", MIPS), ("riscv", RISCV),
            ("x86_64", NOTHING), ("i686", NOTHING), ("i386", NOTHING),
            ("powerpc", NOTHING), ("s390", NOTHING)]

MADD4 = "madd.s madd.d madd.ps msub.s msub.d msub.ps nmadd.s nmadd.d nmadd.ps nmsub.s nmsub.d nmsub.ps"
INDEXED_FP = "lwxc1 ldxc1 luxc1 swxc1 sdxc1 suxc1"


def family(triple):
    for start, recorded in FAMILIES:
        if triple.startswith(start):
            return recorded, True
    return NOTHING, False


def attributes(path, recorded):
    if recorded is NOTHING:
        return []
    shown, in_ases = [], False
    for line in subprocess.run(["readelf", "-A", path], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        if recorded.fullmatch(line.strip()) and (recorded is not MIPS or not line.startswith(" ")):
            shown.append(line.strip())
        elif recorded is MIPS and line.startswith("ASEs:"):
            in_ases = True
            continue
        elif in_ases and line.startswith("\t"):
            shown.append("ASE: " + line[1:])
            continue
        in_ases = False
    return sorted(shown)


def check(row, triple, programs):
    recorded, known = family(triple)
    if not known:
        return [f"the row {row} is of a CPU family ({triple}) whose baseline this check "
                "does not know: say in baseline_attributes.py what its objects record"]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        reference = os.path.join(work, "reference.o")
        subprocess.run([f"{triple}-gcc", "-c", "-x", "c", os.devnull, "-o", reference], check=True)
        expected = attributes(reference, recorded)
    configuration = subprocess.run([f"{triple}-gcc", "-v"], check=True, capture_output=True,
                                   text=True).stderr
    left_out = []
    if "--with-madd4=no" in configuration:
        left_out += MADD4.split()
    if "--with-lxc1-sxc1=no" in configuration:
        left_out += INDEXED_FP.split()
    for program in programs:
        found = attributes(program, recorded)
        if found != expected:
            problems.append(f"row {row}: {program} records other attributes than {triple}-gcc's "
                            f"defaults: {triple}-gcc's {expected}, the program's {found}")
        if left_out:
            code = subprocess.run([f"{triple}-objdump", "-d", program], check=True,
                                  capture_output=True, text=True).stdout
            mnemonics = {fields[2].split()[0] for fields in
                         (line.split("\t") for line in code.splitlines())
                         if len(fields) >= 3 and fields[2].split()}
            held = sorted(mnemonics & set(left_out))
            if held:
                problems.append(f"row {row}: {program} holds instructions that {triple}-gcc is "
                                f"configured to leave out: {' '.join(held)}")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.rsplit("\n\n", 1)[1], file=sys.stderr)
        return 2
    row = argv[0]
    problems = check(row, linux_cpus.row("deb", row)["triple"], argv[1:])
    for problem in problems:
        print(f"baseline: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
