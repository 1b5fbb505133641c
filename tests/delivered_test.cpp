// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "delivered.h"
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

TEST(delivered, is_a_good_write_flushed_to_the_file)
{
    std::FILE* f = open_write_only("altsum_delivered_good");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(delivered(std::fputs("abc", f), f));
    EXPECT_EQ(size_on_disk(f), 3);
    close_and_remove(f, "altsum_delivered_good");
}

TEST(delivered, is_not_a_write_that_reported_failure)
{
    std::FILE* f = open_write_only("altsum_delivered_failed");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(delivered(EOF, f));
    close_and_remove(f, "altsum_delivered_failed");
}

// The case that printf and fflush can hide on Windows: on an unbuffered
// stream a write fails, and the flush after it has nothing left to fail, so
// both calls report success. Only the stream's error flag tells of the loss.
TEST(delivered, is_not_a_write_that_set_the_error_flag_though_the_calls_report_success)
{
    std::FILE* f = open_refusing_stream("altsum_delivered_refused", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::setvbuf(f, nullptr, _IONBF, 0), 0);
    std::fputc('x', f);
    ASSERT_NE(std::ferror(f), 0) << "the write was meant to fail";
    EXPECT_FALSE(delivered(1, f));
    std::fclose(f);
}

}  // namespace
