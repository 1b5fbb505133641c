// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "read_n.h"

#include <errno.h>

namespace {

// Chosen by hand rather than with isspace() so that the answer never depends
// on a locale.
bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// getc() returns EOF both at the end of the input and on failure; only the
// latter is an error.
bool failed(FILE* in, int c) { return c == EOF && ferror(in) != 0; }

read_result failure(int error) { return {read_status::read_error, 0, error}; }

}  // namespace

read_result read_n(FILE* in)
{
    int c = getc(in);
    while (is_blank(c))
        c = getc(in);

    const bool negative = c == '-';
    if (c == '+' || c == '-')
        c = getc(in);

    if (!is_digit(c)) {
        if (failed(in, c))
            return failure(errno);
        ungetc(c, in);
        return {read_status::no_number, 0, 0};
    }

    // The magnitude is kept in a wider type and stops growing once it is past
    // the limit, so no digit run, however long, can overflow it.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t magnitude = 0;
    for (; is_digit(c); c = getc(in)) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (c - '0');
    }
    if (failed(in, c))
        return failure(errno);
    ungetc(c, in);

    if (magnitude > limit)
        return {read_status::out_of_range, 0, 0};
    return {read_status::number, static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}
