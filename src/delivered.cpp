// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "delivered.h"

// The return values alone are not enough: printf on Windows can count
// characters that never arrived, and fflush on an unbuffered stream has
// nothing left to fail. The stream's error flag is the one sign that is
// always there.
bool delivered(int write_result, FILE* out)
{
    return write_result >= 0 && fflush(out) == 0 && ferror(out) == 0;
}
