// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Reading the count n from a text stream: one decimal integer, as a user
// types it at the prompt.
#ifndef ALTSUM_READ_N_H
#define ALTSUM_READ_N_H

#include <stdint.h>
#include <stdio.h>

enum class read_status {
    number,        // value holds n
    no_number,     // the input does not begin with a whole number
    out_of_range,  // the digits stand for a value that no 32-bit n can hold
    read_error,    // the stream failed; error holds its errno
};

struct read_result {
    read_status status;
    int32_t value;
    int error;
};

// Skips C-locale white space (blank, \t, \n, \v, \f, \r), takes an optional
// '+' or '-', then the whole run of decimal digits. The first character that
// cannot continue the number is pushed back unread; nothing after it is
// touched. Reads one character at a time, so memory stays constant however
// long the input is.
read_result read_n(FILE* in);

#endif
