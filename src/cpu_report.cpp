// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "cpu_report.h"

// This unit is compiled for the baseline: it runs before anything knows
// which vector instructions the CPU has.

cpu_report report_cpu(cpuid_instruction cpuid, xgetbv_instruction xgetbv)
{
    cpu_report report{};
    report.max_leaf = cpuid(0, 0).eax;
    report.leaf1_ecx = cpuid(1, 0).ecx;
    report.leaf7_ebx = cpuid(7, 0).ebx;
    const uint32_t osxsave = 1U << 27;
    if ((report.leaf1_ecx & osxsave) != 0)
        report.xcr0 = xgetbv();
    return report;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {

// The CPU is asked directly, for just what the choice needs: three CPUIDs
// and an XGETBV. The compiler runtime's __builtin_cpu_supports surveys every
// feature at start-up instead, some ten CPUIDs, each of which traps to the
// hypervisor in a virtual machine; and start-up is most of what a run at
// small n costs. CPUID writes EDX too, which nothing here reads.
cpuid_answer cpuid(uint32_t leaf, uint32_t subleaf)
{
    cpuid_answer r{};
    __asm__ __volatile__("cpuid"
                         : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx)
                         : "a"(leaf), "c"(subleaf)
                         : "edx");
    return r;
}

uint64_t xgetbv()
{
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t{high} << 32) | low;
}

}  // namespace

cpu_report this_cpu() { return report_cpu(cpuid, xgetbv); }
#else
cpu_report this_cpu() { return cpu_report{}; }
#endif
