// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "sum.h"

#include "cpu_report.h"
#include "sum_variants.h"

// This unit is compiled for the baseline: it runs before anything knows
// which vector instructions the CPU has.

namespace {

bool runs_everywhere(const cpu_report&) { return true; }

#if defined(ALTSUM_SUM_AVX2) || defined(ALTSUM_SUM_AVX512)
bool has(uint64_t word, uint64_t bits) { return (word & bits) == bits; }

constexpr uint32_t avx = 1U << 28;      // leaf 1's ECX
constexpr uint32_t avx2 = 1U << 5;      // leaf 7's EBX
constexpr uint32_t avx512f = 1U << 16;  // leaf 7's EBX
constexpr uint64_t ymm_state = 0x06;    // XCR0: the XMM and YMM registers
constexpr uint64_t zmm_state = 0xe6;    // XCR0: those, the opmasks and all of ZMM

// Intel's rule for AVX: the OS saves the XMM and YMM registers when it
// switches tasks (XCR0, which the report gives as 0 where the OS has not
// turned XGETBV on), and the CPU has AVX. A CPU with an extension under an
// OS that does not save its registers counts as without.
bool runs_avx(const cpu_report& r) { return has(r.leaf1_ecx, avx) && has(r.xcr0, ymm_state); }

// Leaf 7's bits count only where the CPU has that leaf: asked beyond its
// highest leaf, a CPU answers with another leaf's words.
bool has_extended(const cpu_report& r, uint32_t bits)
{
    return r.max_leaf >= 7 && has(r.leaf7_ebx, bits);
}
#endif

#ifdef ALTSUM_SUM_AVX2
bool runs_avx2(const cpu_report& r) { return runs_avx(r) && has_extended(r, avx2); }
#endif

#ifdef ALTSUM_SUM_AVX512
// -mavx512f lets the compiler use AVX2 and AVX too, which every CPU with
// AVX-512F has: each is checked all the same.
bool runs_avx512(const cpu_report& r)
{
    return runs_avx(r) && has(r.xcr0, zmm_state) && has_extended(r, avx2 | avx512f);
}
#endif

}  // namespace

const sum_variant sum_variants[] = {
    {"baseline", sum_baseline, runs_everywhere},
#ifdef ALTSUM_SUM_AVX2
    {"avx2", sum_avx2, runs_avx2},
#endif
#ifdef ALTSUM_SUM_AVX512
    {"avx512", sum_avx512, runs_avx512},
#endif
};
const size_t sum_variant_count = sizeof sum_variants / sizeof sum_variants[0];

const sum_variant& widest_variant_for(const cpu_report& report)
{
    size_t widest = sum_variant_count - 1;
    while (!sum_variants[widest].runs_on(report))
        --widest;
    return sum_variants[widest];
}

const sum_variant& widest_variant() { return widest_variant_for(this_cpu()); }

// The CPU is asked at every call rather than once and remembered: a few
// CPUIDs, once per run, keep sum free of any state of its own.
int32_t sum(int32_t n) { return widest_variant().function(n); }
