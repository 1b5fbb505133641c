#include "sum.h"

#include <atomic>

#include "sum_variants.h"

// This unit is compiled for the baseline: it runs before anything knows
// which vector instructions the CPU has.

namespace {

bool always() { return true; }

// __builtin_cpu_supports also asks whether the OS saves the wide registers
// (XGETBV), so a CPU with AVX-512 under an OS without it counts as without.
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
    {"baseline", sum_baseline, always},
#ifdef ALTSUM_SUM_AVX2
    {"avx2", sum_avx2, cpu_runs_avx2},
#endif
#ifdef ALTSUM_SUM_AVX512
    {"avx512", sum_avx512, cpu_runs_avx512},
#endif
};
const std::size_t sum_variant_count = sizeof sum_variants / sizeof sum_variants[0];

sum_function widest_sum()
{
    std::size_t widest = sum_variant_count - 1;
    while (!sum_variants[widest].runs_here())
        --widest;
    return sum_variants[widest].function;
}

namespace {

std::int32_t choose_then_sum(std::int32_t n);

// The choice is made once, at the first call, and kept here. A plain atomic
// pointer needs no lock and no guard: threads that race on the first call
// all store the same choice.
std::atomic<sum_function> chosen_sum{choose_then_sum};

std::int32_t choose_then_sum(std::int32_t n)
{
    const sum_function widest = widest_sum();
    chosen_sum.store(widest, std::memory_order_relaxed);
    return widest(n);
}

}  // namespace

std::int32_t sum(std::int32_t n) { return chosen_sum.load(std::memory_order_relaxed)(n); }
