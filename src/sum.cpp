// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "sum.h"

#include "sum_variants.h"

// This unit is compiled for the baseline: it runs before anything knows
// which vector instructions the CPU has.

namespace {

bool runs_everywhere() { return true; }

#if defined(ALTSUM_SUM_AVX2) || defined(ALTSUM_SUM_AVX512)
// The CPU is asked directly, for just what the choice needs: at most three
// CPUIDs and an XGETBV a variant. The compiler runtime's
// __builtin_cpu_supports surveys every feature at start-up instead, some ten
// CPUIDs, each of which traps to the hypervisor in a virtual machine; and
// start-up is most of what a run at small n costs.
struct cpuid_registers {
    uint32_t eax, ebx, ecx;
};

// CPUID writes EDX too, which nothing here reads.
cpuid_registers cpuid(uint32_t leaf, uint32_t subleaf)
{
    cpuid_registers r{};
    __asm__ __volatile__("cpuid"
                         : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx)
                         : "a"(leaf), "c"(subleaf)
                         : "edx");
    return r;
}

// Leaf 7's EBX, where the CPU names its extended features (AVX2 is bit 5,
// AVX-512F bit 16); none on a CPU without that leaf.
uint32_t extended_features()
{
    if (cpuid(0, 0).eax < 7)
        return 0;
    return cpuid(7, 0).ebx;
}

// Whether the OS saves all of the given register state (XCR0's bits) when it
// switches tasks: a CPU with AVX-512 under an OS that does not save those
// registers counts as without. XGETBV exists only once the OS has turned on
// XSAVE (OSXSAVE, leaf 1's ECX bit 27).
bool os_saves(uint64_t state)
{
    if ((cpuid(1, 0).ecx & (1U << 27)) == 0)
        return false;
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const uint64_t saved = (uint64_t{high} << 32) | low;
    return (saved & state) == state;
}

constexpr uint64_t sse_and_avx_state = 0x06;  // XMM and YMM registers
constexpr uint64_t avx512_state = 0xe6;       // those, the opmasks and all of ZMM
#endif

#ifdef ALTSUM_SUM_AVX2
bool cpu_runs_avx2()
{
    return (extended_features() & (1U << 5)) != 0 && os_saves(sse_and_avx_state);
}
#endif

#ifdef ALTSUM_SUM_AVX512
bool cpu_runs_avx512() { return (extended_features() & (1U << 16)) != 0 && os_saves(avx512_state); }
#endif

}  // namespace

const sum_variant sum_variants[] = {
    {"baseline", sum_baseline, runs_everywhere},
#ifdef ALTSUM_SUM_AVX2
    {"avx2", sum_avx2, cpu_runs_avx2},
#endif
#ifdef ALTSUM_SUM_AVX512
    {"avx512", sum_avx512, cpu_runs_avx512},
#endif
};
const size_t sum_variant_count = sizeof sum_variants / sizeof sum_variants[0];

const sum_variant& widest_variant()
{
    size_t widest = sum_variant_count - 1;
    while (!sum_variants[widest].runs_here())
        --widest;
    return sum_variants[widest];
}

// The CPU is asked at every call rather than once and remembered: a few
// CPUIDs, once per run, keep sum free of any state of its own.
int32_t sum(int32_t n) { return widest_variant().function(n); }
