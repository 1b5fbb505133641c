#!/bin/sh
# Checks the formatting of the C and C++ sources and runs clang-tidy and
# cppcheck over them; any finding fails. clang-tidy takes each file's flags
# from the compile databases of the test, bench and fuzz builds, which this
# configures first.
set -eu
cd "$(dirname "$0")/.."

for preset in test bench fuzz; do
    cmake --preset "$preset" >/dev/null
done

echo "lint: clang-format"
clang-format --dry-run --Werror src/*.cpp src/*.h tests/*.cpp bench/*.c bench/*.h bench/*.cpp fuzz/*.cpp

echo "lint: clang-tidy"
clang-tidy --quiet -p build/test src/*.cpp tests/*.cpp
# Google Benchmark's registry keeps what RegisterBenchmark allocates, which
# the analyser takes for a leak.
clang-tidy --quiet -p build/bench --checks=-clang-analyzer-cplusplus.NewDeleteLeaks \
    bench/*.c bench/*.cpp
clang-tidy --quiet -p build/fuzz fuzz/*.cpp

# useStlAlgorithm would turn plain loops into std::transform calls.
echo "lint: cppcheck"
cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --library=googletest \
    --enable=warning,style,performance,portability --suppress=useStlAlgorithm \
    -I src -I bench src tests bench fuzz
echo "lint: no findings"
