// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "terminal_input.h"

#include <unistd.h>

namespace {

// A failed read returns -1 with errno set, which the stream reports as its
// error, as it would for stdin.
ssize_t read_and_note(void* cookie, char* buffer, size_t size)
{
    auto* input = static_cast<terminal_input*>(cookie);
    const ssize_t got = read(input->fd, buffer, size);
    if (got > 0)
        input->last_delivered = static_cast<unsigned char>(buffer[got - 1]);
    return got;
}

}  // namespace

FILE* open_terminal_input(terminal_input* input)
{
    cookie_io_functions_t functions{};
    functions.read = read_and_note;
    return fopencookie(input, "r", functions);
}

bool line_open(const terminal_input& input) { return input.last_delivered != '\n'; }
