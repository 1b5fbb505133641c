#include "sum.h"

// n = INT32_MAX means 2^31 - 1 terms, so the loop is written for the
// vectoriser. Built by GCC for x86-64 ELF systems, it is also compiled for
// AVX2 and AVX-512, and the dynamic loader picks the widest that the CPU has;
// the program as a whole still runs on the x86-64 baseline. (Clang 14 cannot
// clone a function whose callers see a plain declaration.)
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define WIDEST_VECTORS_AT_LOAD_TIME                                                                \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define WIDEST_VECTORS_AT_LOAD_TIME
#endif

namespace {

// +k for odd k, -k for even k, without a branch: even_mask is 0 for odd k and
// all ones for even k, and (k ^ -1) - (-1) == -k. This form vectorises more
// tightly on the baseline than a select does.
std::int32_t term(std::int32_t k)
{
    const std::int32_t even_mask = (k & 1) - 1;
    return (k ^ even_mask) - even_mask;
}

}  // namespace

WIDEST_VECTORS_AT_LOAD_TIME std::int32_t sum(std::int32_t n)
{
    if (n < 1)
        return 0;
    // The counter stops one short of n and the last term is added after the
    // loop, so that n = INT32_MAX ends without the counter overflowing.
    std::int32_t total = 0;
    for (std::int32_t k = 1; k < n; ++k)
        total += term(k);
    return total + term(n);
}
