// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// A stream that the system refuses: its own mode allows reading (or
// writing), but the descriptor under it has been swapped for one opened only
// the other way, so every read (or write) fails in the system, as it does for
// a standard stream that was redirected the wrong way round.
#ifndef ALTSUM_TESTS_REFUSING_STREAM_H
#define ALTSUM_TESTS_REFUSING_STREAM_H

#include "temp_path.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// mode is "rb" for a stream whose reads fail, "wb" for one whose writes fail.
// The file is made in the test's temporary folder, under name.
inline std::FILE* open_refusing_stream(const std::string& name, const char* mode)
{
    const std::string path = temp_path(name);
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream != nullptr && std::strcmp(mode, "rb") == 0)
        stream = std::freopen(path.c_str(), "rb", stream);
    if (stream == nullptr)
        return nullptr;
    const int other_way = open(path.c_str(), std::strcmp(mode, "rb") == 0 ? O_WRONLY : O_RDONLY);
    const bool swapped = other_way >= 0 && dup2(other_way, fileno(stream)) >= 0;
    if (other_way >= 0)
        close(other_way);
    std::remove(path.c_str());
    if (!swapped) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

#endif
