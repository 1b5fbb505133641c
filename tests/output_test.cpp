// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "output.h"
#include "refusing_stream.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

std::FILE* open_write_only(const std::string& name)
{
    return std::fopen(temp_path(name).c_str(), "wb");
}

void close_and_remove(std::FILE* f, const std::string& name)
{
    std::fclose(f);
    std::remove(temp_path(name).c_str());
}

long long size_on_disk(std::FILE* f)
{
    struct stat st {};
    return fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

TEST(flushed_without_error, flushes_a_good_write_to_the_file)
{
    std::FILE* f = open_write_only("altsum_output_good");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(flushed_without_error(f, std::fputs("abc", f)));
    EXPECT_EQ(size_on_disk(f), 3);
    close_and_remove(f, "altsum_output_good");
}

TEST(flushed_without_error, sees_a_write_that_reported_failure)
{
    std::FILE* f = open_write_only("altsum_output_failed");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(flushed_without_error(f, EOF));
    close_and_remove(f, "altsum_output_failed");
}

// The case that printf and fflush can hide on Windows: on an unbuffered
// stream a write fails, and the flush after it has nothing left to fail, so
// both calls report success. Only the stream's error flag tells of the loss.
TEST(flushed_without_error, sees_the_error_flag_when_the_calls_report_success)
{
    std::FILE* f = open_refusing_stream("altsum_output_refused", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::setvbuf(f, nullptr, _IONBF, 0), 0);
    std::fputc('x', f);
    ASSERT_NE(std::ferror(f), 0) << "the write was meant to fail";
    EXPECT_FALSE(flushed_without_error(f, 1));
    std::fclose(f);
}

}  // namespace
