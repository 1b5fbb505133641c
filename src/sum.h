// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// The alternating sum 1 - 2 + 3 - 4 + ... +/- n, the program's one computation.
#ifndef ALTSUM_SUM_H
#define ALTSUM_SUM_H

#include <stdint.h>

// Returns the sum of the first n terms, where term k is +k for odd k and -k
// for even k; 0 when n < 1. Defined for every n: the result always fits,
// since every partial total lies between -n/2 and (n+1)/2.
// Pure: no state, no input or output.
int32_t sum(int32_t n);

#endif
