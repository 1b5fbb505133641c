// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Each variant of sum's loop that this CPU runs, and sum itself, against the
// straightforward scalar loop, in terms summed per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "scalar_sum.h"
#include "sum.h"
#include "sum_variants.h"

namespace {

template <typename Sum>
void run(benchmark::State& state, Sum sum_of)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sum_of(n));
    state.counters["terms"]
        = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

void counts(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(1000000)->Arg(1000000000)->Arg(INT32_MAX)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("sum", [](benchmark::State& s) { run(s, sum); })->Apply(counts);
    for (std::size_t i = 0; i < sum_variant_count; ++i) {
        const sum_variant& v = sum_variants[i];
        if (v.runs_on(this_cpu())) {
            const std::string name = std::string("sum_") + v.name;
            benchmark::RegisterBenchmark(name.c_str(), [&v](benchmark::State& s) {
                run(s, v.function);
            })->Apply(counts);
        }
    }
    benchmark::RegisterBenchmark("scalar_loop", [](benchmark::State& s) {
        run(s, scalar_sum);
    })->Apply(counts);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
