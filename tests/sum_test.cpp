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
        if (!GetParam().runs_on(this_cpu()))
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
    EXPECT_TRUE(sum_variants[0].runs_on(this_cpu()));
    EXPECT_TRUE(sum_variants[0].runs_on(cpu_report{}));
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

// The choice of variant, as a table of what CPUs report: each row but the
// first is one bit away from a CPU that runs every variant, and names the
// widest variant that runs on it. The report is asked of a CPU that the
// row's words stand for, as the real instructions give them: a leaf beyond
// the highest answers with that leaf's words, all bits set here; XGETBV,
// asked before the OS has turned it on, would stop the program.
struct reported_cpu {
    const char* name;
    std::uint32_t max_leaf;
    std::uint32_t leaf1_ecx;
    std::uint32_t leaf7_ebx;
    std::uint64_t xcr0;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    const char* widest;
};

void PrintTo(const reported_cpu& c, std::ostream* os) { *os << c.name; }

constexpr std::uint32_t osxsave = 1U << 27;
constexpr std::uint32_t avx = 1U << 28;
constexpr std::uint32_t avx2 = 1U << 5;
constexpr std::uint32_t avx512f = 1U << 16;
constexpr std::uint64_t every_state = 0xe7;  // x87, XMM, YMM, the opmasks and ZMM

// clang-format off
const reported_cpu reported_cpus[] = {
    {"every_extension",            13, osxsave | avx,      avx2 | avx512f,             every_state,  "avx512"},
    {"max_leaf_below_7",            6, osxsave | avx,      avx2 | avx512f,             every_state,  "baseline"},
    {"osxsave_clear",              13, avx,                avx2 | avx512f,             every_state,  "baseline"},
    {"osxsave_in_bit_26",          13, (1U << 26) | avx,   avx2 | avx512f,             every_state,  "baseline"},
    {"avx_clear",                  13, osxsave,            avx2 | avx512f,             every_state,  "baseline"},
    {"avx_in_bit_29",              13, osxsave | (1U << 29), avx2 | avx512f,           every_state,  "baseline"},
    {"avx2_clear",                 13, osxsave | avx,      avx512f,                    every_state,  "baseline"},
    {"avx2_in_bit_4",              13, osxsave | avx,      (1U << 4) | avx512f,        every_state,  "baseline"},
    {"avx512f_clear",              13, osxsave | avx,      avx2,                       every_state,  "avx2"},
    {"avx512f_in_bit_17",          13, osxsave | avx,      avx2 | (1U << 17),          every_state,  "avx2"},
    {"xcr0_without_ymm",           13, osxsave | avx,      avx2 | avx512f,             every_state & ~std::uint64_t{0x04}, "baseline"},
    {"xcr0_without_opmasks",       13, osxsave | avx,      avx2 | avx512f,             every_state & ~std::uint64_t{0x20}, "avx2"},
    {"xcr0_without_upper_zmm",     13, osxsave | avx,      avx2 | avx512f,             every_state & ~std::uint64_t{0x80}, "avx2"},
    {"xcr0_of_ymm_alone",          13, osxsave | avx,      avx2 | avx512f,             0x07,         "avx2"},
};
// clang-format on

// The CPU that the fake instructions answer for, and whether XGETBV was
// asked of it.
const reported_cpu* asked_cpu = nullptr;
bool xgetbv_asked = false;

cpuid_answer fake_cpuid(std::uint32_t leaf, std::uint32_t)
{
    if (leaf == 0)
        return {asked_cpu->max_leaf, 0, 0};
    if (leaf > asked_cpu->max_leaf)
        return {~0U, ~0U, ~0U};
    if (leaf == 1)
        return {0, 0, asked_cpu->leaf1_ecx};
    if (leaf == 7)
        return {0, asked_cpu->leaf7_ebx, 0};
    return {0, 0, 0};
}

std::uint64_t fake_xgetbv()
{
    xgetbv_asked = true;
    return asked_cpu->xcr0;
}

class variant_choice : public testing::TestWithParam<reported_cpu> {};

// Each variant built in runs on the CPU exactly when the row's widest
// variant is as wide as it or wider.
TEST_P(variant_choice, runs_each_variant_that_the_cpu_and_its_os_allow)
{
    asked_cpu = &GetParam();
    xgetbv_asked = false;
    const cpu_report report = report_cpu(fake_cpuid, fake_xgetbv);
    EXPECT_FALSE(xgetbv_asked && (GetParam().leaf1_ecx & osxsave) == 0)
        << "XGETBV was asked although OSXSAVE is clear: on such a CPU it stops the program";
    bool allowed = true;
    for (std::size_t i = 0; i < sum_variant_count; ++i) {
        EXPECT_EQ(sum_variants[i].runs_on(report), allowed) << sum_variants[i].name;
        if (std::string(sum_variants[i].name) == GetParam().widest)
            allowed = false;
    }
}

// And the variant that sum takes for the report: the widest built in of
// those that the row allows, not merely the widest built in.
TEST_P(variant_choice, takes_the_widest_variant_that_the_cpu_and_its_os_allow)
{
    asked_cpu = &GetParam();
    const cpu_report report = report_cpu(fake_cpuid, fake_xgetbv);
    std::string expected;
    for (std::size_t i = 0; i < sum_variant_count && expected != GetParam().widest; ++i)
        expected = sum_variants[i].name;
    EXPECT_EQ(widest_variant_for(report).name, expected);
}

INSTANTIATE_TEST_SUITE_P(reported, variant_choice, testing::ValuesIn(reported_cpus),
    [](const testing::TestParamInfo<reported_cpu>& info) { return std::string(info.param.name); });

// The variant that sum must take on the CPU these tests run on, named by the
// run itself (ALTSUM_EXPECTED_VARIANT): from the CPU model that it asked an
// emulator for, or from the flags of the machine's own CPU
// (tests/cpu_variant.py); not from the check that sum makes.
TEST(sum_choice, is_the_variant_expected_for_this_cpu)
{
    const char* expected = std::getenv("ALTSUM_EXPECTED_VARIANT");
    if (expected == nullptr)
        GTEST_SKIP() << "ALTSUM_EXPECTED_VARIANT names no variant for this CPU";
    EXPECT_STREQ(widest_variant().name, expected);
    EXPECT_EQ(sum(4097), 2049);
}

}  // namespace
