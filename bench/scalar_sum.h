// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
/* The yardstick for the speed of sum(): the same alternating sum as a
   straightforward scalar loop, compiled without vectorisation. */
#ifndef ALTSUM_SCALAR_SUM_H
#define ALTSUM_SCALAR_SUM_H

#ifdef __cplusplus
extern "C" {
#endif

int scalar_sum(int n);

#ifdef __cplusplus
}
#endif

#endif
