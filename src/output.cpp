// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "output.h"

// The return values alone are not enough: printf on Windows can count
// characters that never arrived, and fflush on an unbuffered stream has
// nothing left to fail. The stream's error flag is the one sign that is
// always there.
bool flushed_without_error(FILE* out, int written)
{
    return written >= 0 && fflush(out) == 0 && ferror(out) == 0;
}
