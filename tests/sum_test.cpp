// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
#include "sum.h"
#include "sum_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so it lives beside sum_variant.
void PrintTo(const sum_variant& v, std::ostream* os) { *os << v.name; }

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

// clang-format off
const sum_case small_counts[] = {
    {-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, -2}, {5, 3},
    {10, -5}, {11, 6}, {100, -50}, {101, 51}};

// The largest counts run the loop to the end of the 32-bit range: the counter
// must stop there without overflowing, and the total must come out exact.
const sum_case extremes[] = {
    {INT32_MIN, 0}, {INT32_MAX, 1073741824}, {INT32_MAX - 1, -1073741823}};
// clang-format on

class sum_table : public testing::TestWithParam<sum_case> {};

TEST_P(sum_table, gives_the_alternating_sum)
{
    EXPECT_EQ(sum(GetParam().n), GetParam().expected) << "n = " << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(small_counts, sum_table, testing::ValuesIn(small_counts), case_name);
INSTANTIATE_TEST_SUITE_P(extremes, sum_table, testing::ValuesIn(extremes), case_name);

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

// Every variant built in, called directly, whichever one sum chose: a
// variant that this CPU cannot run is reported as skipped.
class each_variant : public testing::TestWithParam<sum_variant> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this CPU or its OS cannot run " << GetParam().name;
    }
};

// Up to 4096 terms covers every lane of the widest vector, every unrolled
// block and every length of the scalar tail, for counts of either parity.
TEST_P(each_variant, agrees_with_the_closed_form_over_every_lane_pattern)
{
    const sum_function sum_of = GetParam().function;
    for (const sum_case& c : small_counts)
        EXPECT_EQ(sum_of(c.n), c.expected) << "n = " << c.n;
    for (std::int32_t n = -64; n <= 4096; ++n)
        ASSERT_EQ(sum_of(n), closed_form(n)) << "n = " << n;
    for (std::int32_t n : {65535, 65536, 999999, 1000000, 16777217})
        EXPECT_EQ(sum_of(n), closed_form(n)) << "n = " << n;
}

// The whole 32-bit range: each variant must stop its counter at the end
// without overflowing it.
TEST_P(each_variant, ends_exactly_at_the_extremes)
{
    const sum_function sum_of = GetParam().function;
    for (const sum_case& c : extremes)
        EXPECT_EQ(sum_of(c.n), c.expected) << "n = " << c.n;
}

INSTANTIATE_TEST_SUITE_P(built_in, each_variant,
    testing::ValuesIn(sum_variants, sum_variants + sum_variant_count),
    [](const testing::TestParamInfo<sum_variant>& info) { return std::string(info.param.name); });

TEST(variant_table, starts_with_the_baseline_which_runs_everywhere)
{
    ASSERT_GE(sum_variant_count, 1U);
    EXPECT_STREQ(sum_variants[0].name, "baseline");
    EXPECT_TRUE(sum_variants[0].runs_here());
}

// sum takes the last variant that runs here, so each must be wider than the
// one before it. The widths are known here, apart from the table.
TEST(variant_table, runs_from_narrowest_to_widest)
{
    const std::vector<std::string> by_width = {"baseline", "avx2", "avx512"};
    std::ptrdiff_t previous = -1;
    for (std::size_t i = 0; i < sum_variant_count; ++i) {
        const auto at = std::find(by_width.begin(), by_width.end(), sum_variants[i].name);
        ASSERT_NE(at, by_width.end()) << "no width is known for " << sum_variants[i].name;
        const std::ptrdiff_t width = at - by_width.begin();
        EXPECT_GT(width, previous) << sum_variants[i].name << " comes after a wider variant";
        previous = width;
    }
}

// The variant that sum must take on the CPU these tests run on, named by the
// run itself (ALTSUM_EXPECTED_VARIANT): from the CPU model that it asked an
// emulator for, or from the flags of the machine's own CPU
// (tests/cpu-variant.sh); not from the check that sum makes.
TEST(sum_choice, is_the_variant_expected_for_this_cpu)
{
    const char* expected = std::getenv("ALTSUM_EXPECTED_VARIANT");
    if (expected == nullptr)
        GTEST_SKIP() << "ALTSUM_EXPECTED_VARIANT names no variant for this CPU";
    EXPECT_STREQ(widest_variant().name, expected);
    EXPECT_EQ(sum(4097), 2049);
}

}  // namespace
