/* A minimal C program with altsum's dialogue, printf and scanf around the
   scalar loop: the baseline that whole runs of altsum are timed against. */
#include <stdio.h>

#include "scalar_sum.h"

int main(void)
{
    int n = 0;
    printf("Enter the value for n: ");
    if (scanf("%d", &n) != 1)
        return 1;
    printf("\nSum of the first n terms= %d", scalar_sum(n));
    return 0;
}
