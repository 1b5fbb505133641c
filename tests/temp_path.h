// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// A file for a test in the shared temporary folder, named for the test's
// process as well, so that tests that run side by side (the rows of the
// matrix, and the matrices of other clones) never share one.
#ifndef ALTSUM_TESTS_TEMP_PATH_H
#define ALTSUM_TESTS_TEMP_PATH_H

#include <gtest/gtest.h>

#include <string>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::string temp_path(const std::string& name)
{
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = static_cast<int>(getpid());
#endif
    return testing::TempDir() + name + "." + std::to_string(process);
}

#endif
