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

#include "cpu_report.h"

using sum_function = int32_t (*)(int32_t);

struct sum_variant {
    const char* name;  // "baseline", "avx2", "avx512"
    sum_function function;
    // Whether a CPU that reports this, and its OS, can run it: a pure
    // function of the report, by Intel's rules for the extension.
    bool (*runs_on)(const cpu_report&);
};

// Every variant built into this program, the narrowest first. The first is
// the baseline, which runs everywhere.
extern const sum_variant sum_variants[];
extern const size_t sum_variant_count;

// The variant for a CPU that reports this: the widest one that runs on it.
const sum_variant& widest_variant_for(const cpu_report& report);

// The variant that sum uses: the widest one that runs here.
const sum_variant& widest_variant();

// Each is the same loop as sum, with the same results; only call one that
// runs on this_cpu().
int32_t sum_baseline(int32_t n);
int32_t sum_avx2(int32_t n);
int32_t sum_avx512(int32_t n);

#endif
