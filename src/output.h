// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Writing to a stream that a script reads: each write is pushed out at once,
// and any loss is seen, so that a lost result is never taken for a good one.
#ifndef ALTSUM_OUTPUT_H
#define ALTSUM_OUTPUT_H

#include <stdio.h>

// written is what fputs or printf returned for the last write to out.
// Flushes out, and returns true when that write reports no failure, the
// flush succeeded, and out's error flag is clear.
bool flushed_without_error(FILE* out, int written);

#endif
