// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Runs, when given an argument, one instruction beyond the baseline of the
// CPU it is built for: BEYOND_BASELINE, from the CPU's row of the table of
// Linux CPUs (the build writes it into beyond_baseline.h). The test matrix
// runs it as the row's QEMU model, which must refuse it
// (tests/model_refuses.py). Given none, it runs nothing beyond and exits 0.
#include "beyond_baseline.h"

int main(int argc, char**)
{
    if (argc > 1)
        __asm__ volatile(BEYOND_BASELINE);
    return 0;
}
