#include "sum.h"

namespace {

std::int32_t term(std::int32_t k) { return (k & 1) != 0 ? k : -k; }

}  // namespace

std::int32_t sum(std::int32_t n)
{
    if (n < 1)
        return 0;
    // The counter stops one short of n and the last term is added after the
    // loop, so that n = INT32_MAX ends without the counter overflowing.
    std::int32_t total = 0;
    for (std::int32_t k = 1; k < n; ++k)
        total += term(k);
    return total + term(n);
}
