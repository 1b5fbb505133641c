// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Fuzzes read_n against an oracle of its own: the token that the C-locale
// rules select (white space, an optional sign, digits), that token's value by
// a separate conversion, and the bytes that must stay unread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "read_n.h"

namespace {

struct expectation {
    read_status status;
    std::int32_t value;
    std::size_t unread_from;  // the first byte that read_n must leave unread
};

bool in(const char* set, std::uint8_t byte)
{
    return byte != 0 && std::strchr(set, byte) != nullptr;
}

expectation expect(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && in(" \t\n\v\f\r", data[i]))
        ++i;
    const bool negative = i < size && data[i] == '-';
    if (i < size && in("+-", data[i]))
        ++i;
    const std::size_t digits = i;
    while (i < size && in("0123456789", data[i]))
        ++i;
    if (i == digits)
        return {read_status::no_number, 0, i};

    std::size_t significant = digits;
    while (significant + 1 < i && data[significant] == '0')
        ++significant;
    // Eleven significant digits are past any 32-bit value. (cppcheck takes
    // the loop above to run to its end every time.)
    // cppcheck-suppress knownConditionTrueFalse
    if (i - significant > 10)
        return {read_status::out_of_range, 0, i};
    const std::string text = std::string(negative ? "-" : "")
        + std::string(reinterpret_cast<const char*>(data + significant), i - significant);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX)
        return {read_status::out_of_range, 0, i};
    return {read_status::number, static_cast<std::int32_t>(value), i};
}

[[noreturn]] void disagree(const char* what)
{
    std::fprintf(stderr, "read_n disagrees with the oracle: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (stream == nullptr)
        disagree("cannot open a stream over the input");
    const read_result got = read_n(stream);
    std::string unread;
    for (int c = std::getc(stream); c != EOF; c = std::getc(stream))
        unread += static_cast<char>(c);
    std::fclose(stream);

    const expectation want = expect(data, size);
    if (got.status != want.status)
        disagree("status");
    if (want.status == read_status::number && got.value != want.value)
        disagree("value");
    const std::string must_stay(
        reinterpret_cast<const char*>(data + want.unread_from), size - want.unread_from);
    if (unread != must_stay)
        disagree("what stays unread");
    return 0;
}
