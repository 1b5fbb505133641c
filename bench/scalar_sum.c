// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "scalar_sum.h"

int scalar_sum(int n)
{
    int total = 0;
    /* A 64-bit counter, so that n = INT_MAX ends. */
    for (long long k = 1; k <= n; ++k) {
        if (k & 1)
            total += (int)k;
        else
            total -= (int)k;
    }
    return total;
}
