// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// What an x86 CPU reports of itself that the choice of sum's variant needs:
// the words of CPUID and XGETBV, as the CPU gives them. XGETBV is asked only
// where leaf 1 says that the OS has turned it on (OSXSAVE): asked before,
// it stops the program. CPUID is asked for each leaf: a CPU asked beyond its
// highest leaf answers with another leaf's words, which the reader of the
// report must take for nothing (sum_variants.h).
#ifndef ALTSUM_CPU_REPORT_H
#define ALTSUM_CPU_REPORT_H

#include <stdint.h>

struct cpu_report {
    uint32_t max_leaf;   // leaf 0's EAX: the highest standard leaf
    uint32_t leaf1_ecx;  // leaf 1's ECX: OSXSAVE is bit 27, AVX bit 28
    uint32_t leaf7_ebx;  // leaf 7's EBX: AVX2 is bit 5, AVX-512F bit 16;
                         // another leaf's where max_leaf is below 7
    uint64_t xcr0;       // the register state that the OS saves; 0 where
                         // XGETBV is not turned on
};

struct cpuid_answer {
    uint32_t eax, ebx, ecx;
};

// The two instructions that the report asks, as functions, so that a test
// can give their answers.
using cpuid_instruction = cpuid_answer (*)(uint32_t leaf, uint32_t subleaf);
using xgetbv_instruction = uint64_t (*)();

// Asks CPUID and XGETBV through the given functions, XGETBV only when it
// may.
cpu_report report_cpu(cpuid_instruction cpuid, xgetbv_instruction xgetbv);

// This CPU's report: report_cpu with the real instructions, on x86-64 with
// a compiler that can give them; all zeros elsewhere.
cpu_report this_cpu();

#endif
