#include "sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct sum_case {
    std::int32_t n;
    std::int32_t expected;
};

void PrintTo(const sum_case& c, std::ostream* os) { *os << "n = " << c.n; }

std::string case_name(const testing::TestParamInfo<sum_case>& info)
{
    const std::int64_t n = info.param.n;
    return n < 0 ? "minus_" + std::to_string(-n) : std::to_string(n);
}

class sum_table : public testing::TestWithParam<sum_case> {};

TEST_P(sum_table, gives_the_alternating_sum)
{
    EXPECT_EQ(sum(GetParam().n), GetParam().expected) << "n = " << GetParam().n;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(small_counts, sum_table,
    testing::Values(sum_case{-5, 0}, sum_case{-1, 0}, sum_case{0, 0}, sum_case{1, 1},
                    sum_case{2, -1}, sum_case{3, 2}, sum_case{4, -2}, sum_case{5, 3},
                    sum_case{10, -5}, sum_case{11, 6}, sum_case{100, -50},
                    sum_case{101, 51}),
    case_name);
// clang-format on

// The largest counts run the loop to the end of the 32-bit range: the counter
// must stop there without overflowing, and the total must come out exact.
// clang-format off
INSTANTIATE_TEST_SUITE_P(extremes, sum_table,
    testing::Values(sum_case{INT32_MIN, 0}, sum_case{INT32_MAX, 1073741824},
                    sum_case{INT32_MAX - 1, -1073741823}),
    case_name);
// clang-format on

// The closed form is only the oracle here; the code under test sums term by
// term.
std::int64_t closed_form(std::int64_t n)
{
    if (n < 1)
        return 0;
    return n % 2 == 1 ? (n + 1) / 2 : -n / 2;
}

TEST(sum, agrees_with_the_closed_form_over_a_range)
{
    for (std::int32_t n = -64; n <= 4096; ++n)
        ASSERT_EQ(sum(n), closed_form(n)) << "n = " << n;
}

TEST(sum, agrees_with_the_closed_form_at_scattered_large_counts)
{
    for (std::int32_t n : {65535, 65536, 999999, 1000000, 16777217, 123456789})
        EXPECT_EQ(sum(n), closed_form(n)) << "n = " << n;
}

}  // namespace
