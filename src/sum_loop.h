// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// The alternating sum as a term-by-term loop, written for the vectoriser.
// Each sum_*.cpp unit includes it and is compiled for one vector width, as
// one variant of sum, so everything here has internal linkage: each unit
// keeps its own copy, and no wide instruction can leak into code that runs
// on a narrower CPU.
#ifndef ALTSUM_SUM_LOOP_H
#define ALTSUM_SUM_LOOP_H

#include <stdint.h>

// +k for odd k, -k for even k. Both GCC and Clang turn this select into
// their fastest vector code for the loop; a branch (if odd add, else
// subtract) keeps GCC's loop scalar.
static inline int32_t term(int32_t k) { return (k & 1) ? k : -k; }

static inline int32_t sum_loop(int32_t n)
{
    if (n < 1)
        return 0;
    // The counter stops one short of n and the last term is added after the
    // loop, so that n = INT32_MAX ends without the counter overflowing.
    int32_t total = 0;
    for (int32_t k = 1; k < n; ++k)
        total += term(k);
    return total + term(n);
}

#endif
