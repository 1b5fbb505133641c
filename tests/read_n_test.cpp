// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "read_n.h"
#include "refusing_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// What read_n made of an input, and what it left in the stream.
struct reading {
    // Holds what read_n returned, kept apart from the stream so that both can be checked after the
    // file is closed.
    read_result result;
    // The bytes that getc still gives once read_n has returned, in order, including any that it
    // pushed back.
    std::string unread;
};

// Runs read_n on a stream that holds exactly input, then drains the stream to see where it
// stopped. It returns a value, so it cannot use the ASSERT macros, which need a void function. A
// failed setup is recorded with ADD_FAILURE and an empty reading goes back to the caller, whose
// own checks still run.
reading read_from(const std::string& input)
{
    // A file rather than a memory stream: Windows has no fmemopen.
    std::FILE* in = std::tmpfile();
    // tmpfile opens for update in binary mode, so "\r\n" and control bytes reach read_n unchanged,
    // and the file goes away when it is closed.
    if (in == nullptr) {
        ADD_FAILURE() << "cannot make a file for the input";
        return {};
    }
    // The length is passed explicitly, so a NUL byte in input is written like any other. The seek
    // does more than rewind: C requires a repositioning or a flush between writing to an update
    // stream and reading from it.
    if (std::fwrite(input.data(), 1, input.size(), in) != input.size()
        || std::fseek(in, 0, SEEK_SET) != 0) {
        ADD_FAILURE() << "cannot write the input to a file";
        std::fclose(in);
        return {};
    }
    reading r{read_n(in), {}};
    // c stays an int until it is known not to be EOF; as a char, byte 0xff could be taken for the
    // end. For "42abc\n", read_n takes 42 and this loop gathers "abc\n".
    for (int c = std::getc(in); c != EOF; c = std::getc(in))
        r.unread += static_cast<char>(c);
    std::fclose(in);
    return r;
}

// One row of the tables below. The name becomes part of the test's name, so it must be unique
// within its suite and use only letters, digits and underscores.
struct read_case {
    const char* name;
    std::string input;
    read_status status;
    std::int32_t value;  // only meaningful for read_status::number
    std::string unread;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

// Lets the status checks compare text, so that a failure shows words rather than the enumerator's
// raw value.
const char* name_of(read_status status)
{
    switch (status) {
    case read_status::number:
        return "number";
    case read_status::no_number:
        return "no_number";
    case read_status::out_of_range:
        return "out_of_range";
    case read_status::read_error:
        return "read_error";
    }
    // Reached only by a value that matches none of the cases above.
    return "not a read_status";
}

class read_n_table : public testing::TestWithParam<read_case> {};

TEST_P(read_n_table, reads_the_leading_number_and_leaves_the_rest)
{
    const read_case& c = GetParam();
    const reading r = read_from(c.input);
    EXPECT_STREQ(name_of(r.result.status), name_of(c.status));
    if (c.status == read_status::number) {
        EXPECT_EQ(r.result.value, c.value);
    }
    // Checked for every status, since input is used up even when no number results: "-\n" loses
    // its sign and leaves "\n", and "2147483648\n" loses all its digits.
    EXPECT_EQ(r.unread, c.unread);
}

using s = read_status;

// clang-format off
INSTANTIATE_TEST_SUITE_P(numbers, read_n_table, testing::Values(
    read_case{"plain", "5\n", s::number, 5, "\n"},
    read_case{"at_end_of_input", "5", s::number, 5, ""},
    read_case{"after_empty_lines", "\n\n5\n", s::number, 5, "\n"},
    read_case{"after_every_c_space", " \t\n\v\f\r5", s::number, 5, ""},
    read_case{"plus_sign", "+7\n", s::number, 7, "\n"},
    read_case{"minus_sign", "-3\n", s::number, -3, "\n"},
    read_case{"zero", "0", s::number, 0, ""},
    read_case{"minus_zero", "-0", s::number, 0, ""},
    read_case{"leading_zeros", "000012\n", s::number, 12, "\n"},
    read_case{"many_leading_zeros", std::string(1000, '0') + "7", s::number, 7, ""},
    read_case{"letters_after", "42abc\n", s::number, 42, "abc\n"},
    read_case{"second_number_left", "4 9\n", s::number, 4, " 9\n"},
    read_case{"windows_line_end", "5\r\n", s::number, 5, "\r\n"},
    read_case{"decimal_point_ends_it", "3.9", s::number, 3, ".9"},
    read_case{"largest", "2147483647", s::number, INT32_MAX, ""},
    read_case{"smallest", "-2147483648", s::number, INT32_MIN, ""},
    read_case{"smallest_with_zeros", "-0002147483648x", s::number, INT32_MIN, "x"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(no_numbers, read_n_table, testing::Values(
    read_case{"empty", "", s::no_number, 0, ""},
    read_case{"white_space_only", " \n\t\n", s::no_number, 0, ""},
    read_case{"letters", "abc\n", s::no_number, 0, "abc\n"},
    read_case{"plus_alone", "+", s::no_number, 0, ""},
    read_case{"minus_alone", "-\n", s::no_number, 0, "\n"},
    read_case{"space_after_sign", "- 5", s::no_number, 0, " 5"},
    read_case{"two_signs", "+-5", s::no_number, 0, "-5"},
    read_case{"nul_byte", std::string("\0" "5", 2), s::no_number, 0, std::string("\0" "5", 2)},
    // The control characters around the white-space ones are not white space.
    read_case{"backspace_below_tab", "\b" "5", s::no_number, 0, "\b" "5"},
    read_case{"shift_out_above_carriage_return", "\x0e" "5", s::no_number, 0, "\x0e" "5"},
    read_case{"escape", "\x1b" "5", s::no_number, 0, "\x1b" "5"},
    read_case{"unit_separator_below_blank", "\x1f" "5", s::no_number, 0, "\x1f" "5"},
    read_case{"delete", "\x7f" "5", s::no_number, 0, "\x7f" "5"},
    read_case{"byte_above_ascii", "\xa0" "5", s::no_number, 0, "\xa0" "5"},
    read_case{"non_breaking_space", "\xc2\xa0" "5", s::no_number, 0, "\xc2\xa0" "5"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(out_of_range, read_n_table, testing::Values(
    read_case{"just_above", "2147483648\n", s::out_of_range, 0, "\n"},
    read_case{"just_below", "-2147483649\n", s::out_of_range, 0, "\n"},
    read_case{"wraps_to_small", "4294967301", s::out_of_range, 0, ""},
    read_case{"a_digit_past_the_largest", "21474836470", s::out_of_range, 0, ""},
    read_case{"a_digit_past_the_smallest", "-21474836480", s::out_of_range, 0, ""},
    read_case{"hundred_nines", std::string(100, '9') + "z", s::out_of_range, 0, "z"},
    read_case{"plus_just_above", "+2147483648", s::out_of_range, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A stream that fails at its first read, and one that gives a digit first
// (pushed back onto it) and fails at the read after: neither is a number.
TEST(read_n, reports_a_failing_stream_with_its_errno)
{
    for (const std::string before_failure : {"", "5"}) {
        std::FILE* in = open_refusing_stream("altsum_read_n_refused", "rb");
        ASSERT_NE(in, nullptr);
        // A pushed-back character is returned without a read from the descriptor, so read_n gets
        // '5' first and meets the failure only when it looks for the next digit.
        if (!before_failure.empty()) {
            ASSERT_EQ(std::ungetc(before_failure[0], in), before_failure[0]);
        }
        const read_result r = read_n(in);
        // The error number is already held in r, so closing the stream cannot disturb what is
        // checked below.
        std::fclose(in);
        EXPECT_STREQ(name_of(r.status), "read_error") << "after \"" << before_failure << '"';
        // EBADF is what the system reports for a read from a descriptor that was opened only for
        // writing.
        EXPECT_EQ(r.error, EBADF) << "after \"" << before_failure << '"';
    }
}

}  // namespace
