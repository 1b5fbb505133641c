// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Reading a terminal as standard input is read, while noting what it
// delivers. A person types a line at a time, ended by Enter or cut short by
// the end-of-input key (Ctrl-D), and each read of the terminal delivers what
// was typed up to there: so the last byte delivered tells whether the line
// on the screen is still open. Not built for Windows, whose console ends
// every read with Enter.
#ifndef ALTSUM_TERMINAL_INPUT_H
#define ALTSUM_TERMINAL_INPUT_H

#include <stdio.h>

struct terminal_input {
    int fd;              // the terminal
    int last_delivered;  // the last byte that it has delivered; EOF before any
};

// A stream that reads input->fd, buffered as stdin is, and keeps
// input->last_delivered up to date; input must outlive it. nullptr, with
// errno set, when it cannot be made.
FILE* open_terminal_input(terminal_input* input);

// Whether the line that the cursor stands on is still open: nothing that the
// terminal has delivered has ended it.
bool line_open(const terminal_input& input);

#endif
