// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "sum_loop.h"
#include "sum_variants.h"

int32_t sum_baseline(int32_t n) { return sum_loop(n); }
