// sum() against the straightforward scalar loop, in terms summed per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "scalar_sum.h"
#include "sum.h"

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

void altsum_sum(benchmark::State& state) { run(state, sum); }
void scalar_loop(benchmark::State& state) { run(state, scalar_sum); }

void counts(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(1000000)->Arg(1000000000)->Arg(INT32_MAX)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(altsum_sum)->Apply(counts);
BENCHMARK(scalar_loop)->Apply(counts);

BENCHMARK_MAIN();
