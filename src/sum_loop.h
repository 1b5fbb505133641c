// The alternating sum as a term-by-term loop, written for the vectoriser.
// Each sum_*.cpp unit includes it and is compiled for one vector width, so
// everything here has internal linkage: each unit keeps its own copy, and no
// wide instruction can leak into code that runs on a narrower CPU.
#ifndef ALTSUM_SUM_LOOP_H
#define ALTSUM_SUM_LOOP_H

#include <cstdint>

// +k for odd k, -k for even k, without a branch: even_mask is 0 for odd k and
// all ones for even k, and (k ^ -1) - (-1) == -k. This form vectorises more
// tightly than a select does.
static inline std::int32_t term(std::int32_t k)
{
    const std::int32_t even_mask = (k & 1) - 1;
    return (k ^ even_mask) - even_mask;
}

static inline std::int32_t sum_loop(std::int32_t n)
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

#endif
