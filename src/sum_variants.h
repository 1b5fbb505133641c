// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// The variants of sum's loop, one for each vector width, that sum chooses
// from at each call: the x86-64 baseline (SSE2, or whatever the target has),
// AVX2 and AVX-512. Which of them a build holds depends on the target and the
// compiler; the baseline is always there. Tests and the benchmark call each
// one directly.
#ifndef ALTSUM_SUM_VARIANTS_H
#define ALTSUM_SUM_VARIANTS_H

#include <stddef.h>
#include <stdint.h>

using sum_function = int32_t (*)(int32_t);

struct sum_variant {
    const char* name;  // "baseline", "avx2", "avx512"
    sum_function function;
    bool (*runs_here)();  // whether this CPU, and its OS, can run it
};

// Every variant built into this program, the narrowest first. The first is
// the baseline, which runs everywhere.
extern const sum_variant sum_variants[];
extern const size_t sum_variant_count;

// The variant that sum uses: the widest one that runs here.
const sum_variant& widest_variant();

// Each is the same loop as sum, with the same results; only call one whose
// runs_here() is true.
int32_t sum_baseline(int32_t n);
int32_t sum_avx2(int32_t n);
int32_t sum_avx512(int32_t n);

#endif
