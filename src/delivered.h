// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Whether a write to a stream that a script reads has reached the system:
// the write is pushed out at once, and any loss is seen, so that a lost
// result is never taken for a good one.
#ifndef ALTSUM_DELIVERED_H
#define ALTSUM_DELIVERED_H

#include <stdio.h>

// write_result is what fputs or printf returned for a write to out. Flushes
// out, and returns true when that write reports no failure, the flush
// succeeded, and out's error flag is clear.
bool delivered(int write_result, FILE* out);

#endif
