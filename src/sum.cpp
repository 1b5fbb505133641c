// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "sum.h"

#include "sum_variants.h"

// This unit is compiled for the baseline: it runs before anything knows
// which vector instructions the CPU has.

namespace {

bool runs_everywhere() { return true; }

// __builtin_cpu_supports also asks whether the OS saves the wide registers
// (XGETBV), so a CPU with AVX-512 under an OS without it counts as without.
// __builtin_cpu_init fills the runtime's CPU record once per process and
// returns at once after that.
#ifdef ALTSUM_SUM_AVX2
bool cpu_runs_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

#ifdef ALTSUM_SUM_AVX512
bool cpu_runs_avx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
}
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
// loads and compares, once per run, keep sum free of any state of its own.
int32_t sum(int32_t n) { return widest_variant().function(n); }
