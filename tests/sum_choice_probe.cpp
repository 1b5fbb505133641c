// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Checks the choice that the tarball's program makes of sum's variant: built
// as that program is, against musl and with no C++ runtime, from the same
// units, it exits 0 when sum runs the variant named by its argument here,
// and otherwise says which one it runs and exits 1. The test matrix names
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
    const char* chosen = "none of the built-in variants";
    for (size_t i = 0; i < sum_variant_count; ++i)
        if (sum_variants[i].function == widest_sum())
            chosen = sum_variants[i].name;
    if (strcmp(chosen, argv[1]) != 0) {
        fprintf(stderr, "sum_choice_probe: sum runs %s here, not %s\n", chosen, argv[1]);
        return 1;
    }
    printf("sum_choice_probe: sum runs %s here\n", chosen);
    return 0;
}
