// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
/* A minimal C program with altsum's dialogue, printf and scanf around the
   scalar loop: the baseline that whole runs of altsum are timed against. */
#include <stdio.h>

#include "scalar_sum.h"

int main(void)
{
    int n = 0;
    printf("Enter the value for n: ");
    /* Read as the plainest C program reads it, with its faults. */
    if (scanf("%d", &n) != 1) /* NOLINT(cert-err34-c,clang-analyzer-security.insecureAPI.*) */
        return 1;
    printf("\nSum of the first n terms= %d", scalar_sum(n));
    return 0;
}
