// altsum: asks for a whole number n and writes the alternating sum
// 1 - 2 + 3 - 4 + ... +/- n. Command-line arguments are ignored.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "read_n.h"
#include "sum.h"

namespace {

int fail(const char* message)
{
    std::fprintf(stderr, "altsum: %s\n", message);
    return EXIT_FAILURE;
}

int fail_with_reason(const char* what, int error)
{
    std::fprintf(stderr, "altsum: %s: %s\n", what, std::strerror(error));
    return EXIT_FAILURE;
}

// Anything that cannot be pushed out now is reported before the run ends,
// so that a script never mistakes a lost result for a good one.
bool flushed() { return std::fflush(stdout) == 0; }

}  // namespace

int main()
{
    // Flushed at once: stdout may be a pipe or a file, and the user must see
    // the prompt before the program waits for input.
    if (std::fputs("Enter the value for n: ", stdout) == EOF || !flushed())
        return fail_with_reason("write error", errno);

    const read_result n = read_n(stdin);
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

    if (std::printf("\nSum of the first n terms= %" PRId32, sum(n.value)) < 0 || !flushed())
        return fail_with_reason("write error", errno);
    return EXIT_SUCCESS;
}
