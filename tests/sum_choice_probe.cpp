// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Checks the choice that the tarball's program makes of sum's variant: built
// as that program is, against musl and with no C++ runtime, from the same
// units, it exits 0 when sum runs the variant named by its argument here,
// and that variant, called through the table of variants, gives the right
// sum; otherwise it says what it found and exits 1. The test matrix names
// the variant that the CPU model it runs as calls for.
#include <stdio.h>
#include <string.h>

#include "sum_variants.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: sum_choice_probe VARIANT\n", stderr);
        return 2;
    }
    const sum_variant& chosen = widest_variant();
    if (strcmp(chosen.name, argv[1]) != 0) {
        fprintf(stderr, "sum_choice_probe: sum runs %s here, not %s\n", chosen.name, argv[1]);
        return 1;
    }
    const int32_t got = chosen.function(4097);
    if (got != 2049) {
        fprintf(stderr, "sum_choice_probe: %s gives %d for n = 4097, not 2049\n", chosen.name,
            static_cast<int>(got));
        return 1;
    }
    printf("sum_choice_probe: sum runs %s here\n", chosen.name);
    return 0;
}
