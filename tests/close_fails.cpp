// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Preloaded into the program by the end-to-end tests (LD_PRELOAD): closing
// standard output really closes it, then reports failure, as a file system
// that tells of a lost write only at close does. The failure's errno is EIO,
// or the number in ALTSUM_FAILING_CLOSE_ERRNO (0: a failure with no reason).
// Every other stream closes as usual.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int fclose(std::FILE* stream)
{
    using fclose_function = int (*)(std::FILE*);
    // The C library's own fclose, which this one stands in front of.
    static const auto real_fclose = reinterpret_cast<fclose_function>(dlsym(RTLD_NEXT, "fclose"));
    const bool is_stdout = stream == stdout;
    const int result = real_fclose(stream);
    if (!is_stdout)
        return result;
    const char* chosen_errno = std::getenv("ALTSUM_FAILING_CLOSE_ERRNO");
    errno
        = chosen_errno == nullptr ? EIO : static_cast<int>(std::strtol(chosen_errno, nullptr, 10));
    return EOF;
}
