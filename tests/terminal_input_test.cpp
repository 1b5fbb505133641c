// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "terminal_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A terminal delivers what was typed a line, or a part of one, at a time; a
// pipe written a delivery at a time, and read after each, stands in for it.
struct reading {
    std::string read;
    int last_delivered;
};

reading read_deliveries(const std::vector<std::string>& deliveries)
{
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    terminal_input input{ends[0], EOF};
    std::FILE* stream = open_terminal_input(&input);
    if (stream == nullptr) {
        ADD_FAILURE() << "open_terminal_input: " << std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    reading r{"", EOF};
    for (const std::string& delivery : deliveries) {
        if (write(ends[1], delivery.data(), delivery.size())
            != static_cast<ssize_t>(delivery.size()))
            ADD_FAILURE() << "cannot write to the pipe";
        for (std::size_t i = 0; i < delivery.size(); ++i)
            r.read += static_cast<char>(std::getc(stream));
    }
    close(ends[1]);
    EXPECT_EQ(std::getc(stream), EOF);
    EXPECT_EQ(std::ferror(stream), 0);
    r.last_delivered = input.last_delivered;
    std::fclose(stream);
    close(ends[0]);
    return r;
}

TEST(terminal_input, notes_the_last_byte_delivered_and_whether_it_ended_the_line)
{
    const struct {
        const char* name;
        std::vector<std::string> deliveries;
        int last_delivered;
        bool line_open;
    } cases[] = {
        {"nothing typed", {}, EOF, true},
        {"a line ended by Enter", {"abc\n"}, '\n', false},
        {"a line cut short by Ctrl-D", {"abc"}, 'c', true},
        {"a cut line, then the rest of it", {"99", "9\n"}, '\n', false},
        {"a line, then a part of the next", {"\n", "  "}, ' ', true},
        {"a byte above ASCII", {"\xff"}, 0xff, true},
    };
    for (const auto& c : cases) {
        const reading r = read_deliveries(c.deliveries);
        std::string typed;
        for (const std::string& delivery : c.deliveries)
            typed += delivery;
        EXPECT_EQ(r.read, typed) << c.name;
        EXPECT_EQ(r.last_delivered, c.last_delivered) << c.name;
        EXPECT_EQ(line_open(terminal_input{-1, r.last_delivered}), c.line_open) << c.name;
    }
}

// A descriptor open only for writing fails every read: the stream reports it
// as stdin would, with the system's errno.
TEST(terminal_input, reports_a_failing_read_as_the_stream_error)
{
    const int write_only = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(write_only, 0);
    terminal_input input{write_only, EOF};
    std::FILE* stream = open_terminal_input(&input);
    ASSERT_NE(stream, nullptr);
    errno = 0;
    EXPECT_EQ(std::getc(stream), EOF);
    EXPECT_NE(std::ferror(stream), 0);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(input.last_delivered, EOF);
    std::fclose(stream);
    close(write_only);
}

}  // namespace
