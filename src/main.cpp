// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// altsum: asks for a whole number n and writes the alternating sum
// 1 - 2 + 3 - 4 + ... +/- n. Command-line arguments are ignored.
#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "delivered.h"
#include "read_n.h"
#include "sum.h"
#include "terminal_input.h"

namespace {

int fail(const char* message)
{
    fprintf(stderr, "altsum: %s\n", message);
    return EXIT_FAILURE;
}

// error is 0 when the runtime saw a failure but gave no reason for it.
int fail_with_reason(const char* what, int error)
{
    if (error == 0)
        return fail(what);
    fprintf(stderr, "altsum: %s: %s\n", what, strerror(error));
    return EXIT_FAILURE;
}

bool is_terminal(FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// Standard input as the program reads it. A Windows console ends every read
// with Enter, so it is read as it is; a Linux terminal through a stream that
// notes what it delivers into typed (terminal_input.h).
FILE* open_input([[maybe_unused]] terminal_input* typed)
{
#ifdef _WIN32
    // In text mode a carriage return makes the runtime wait for one more
    // byte, to see whether a line feed follows; read_n takes \r as white
    // space already.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
#else
    *typed = {fileno(stdin), EOF};
    return is_terminal(stdin) ? open_terminal_input(typed) : stdin;
#endif
}

// At a terminal, an error starts a line of its own. When standard input is
// not the terminal (a pipe, a file, a directory), nothing the user typed has
// ended the prompt's line, whatever the error; when it is, the line is open
// unless what the terminal delivered last was a line end (typed is told).
// Nothing changes when standard output is not a terminal: scripts compare
// those bytes.
void end_open_prompt_line([[maybe_unused]] const terminal_input& typed)
{
    if (!is_terminal(stdout))
        return;
    if (is_terminal(stdin)) {
#ifdef _WIN32
        return;
#else
        if (!line_open(typed))
            return;
#endif
    }
    // The error that follows is what matters; a failure here changes nothing.
    fputs("\n", stdout);
    fflush(stdout);
}

}  // namespace

int main()
{
    // Pushed out before the read: stdout may be a pipe or a file, and the
    // user must see the prompt before the program waits for input.
    errno = 0;
    if (!delivered(fputs("Enter the value for n: ", stdout), stdout))
        return fail_with_reason("write error", errno);

    terminal_input typed{};
    errno = 0;
    FILE* in = open_input(&typed);
    if (in == nullptr)
        return fail_with_reason("read error", errno);
    const read_result n = read_n(in);
    if (n.status != read_status::number)
        end_open_prompt_line(typed);
    switch (n.status) {
    case read_status::number:
        break;
    case read_status::no_number:
        return fail("expected a whole number for n");
    case read_status::out_of_range:
        return fail("n is out of range (-2147483648 to 2147483647)");
    case read_status::read_error:
        return fail_with_reason("read error", n.error);
    }

    errno = 0;
    if (!delivered(printf("\nSum of the first n terms= %" PRId32, sum(n.value)), stdout))
        return fail_with_reason("write error", errno);
    // The close can fail on its own account (a file system that reports a
    // write only at close); it is checked like the writes.
    errno = 0;
    if (fclose(stdout) != 0)
        return fail_with_reason("write error", errno);
    return EXIT_SUCCESS;
}
