// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Times two programs as whole processes, side by side: each run starts the
// program as a shell starts a command (fork, then exec), with the same
// standard input, sends its output to /dev/null and waits for it to end. The runs alternate, A B A
// B ..., so that the ratio of each pair holds even while the machine's speed drifts. Prints each
// program's median, minimum and maximum wall time, and the median of the
// ratios A/B, pair by pair. A run that does not exit 0 stops the benchmark:
// the time of a failing run means nothing.
//
//   whole_runs RUNS INPUT PROGRAM_A PROGRAM_B
//
// INPUT is the text on each run's standard input ("5\n", say).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "whole_runs: %s\n", message.c_str());
    std::exit(1);
}

// A file that holds the input, read from its start by every run.
int input_file(const std::string& input)
{
    const int fd = memfd_create("whole_runs-input", 0);
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        die(std::string("cannot hold the input: ") + std::strerror(errno));
    return fd;
}

// One whole run of program, in seconds.
double run_once(const char* program, int input, int output)
{
    if (lseek(input, 0, SEEK_SET) != 0)
        die(std::string("cannot rewind the input: ") + std::strerror(errno));
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (dup2(input, STDIN_FILENO) >= 0 && dup2(output, STDOUT_FILENO) >= 0) {
            char* argv[] = {const_cast<char*>(program), nullptr};
            execv(program, argv);
        }
        _exit(127);
    }
    int status = 0;
    const bool reaped = pid > 0 && waitpid(pid, &status, 0) == pid;
    const auto end = std::chrono::steady_clock::now();

    if (pid < 0)
        die(std::string("cannot start ") + program + ": " + std::strerror(errno));
    if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(std::string(program) + " did not exit 0 (127: it could not be started)");
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void report(const char* label, const char* program, const std::vector<double>& seconds)
{
    const auto [least, most] = std::minmax_element(seconds.begin(), seconds.end());
    std::printf("  %s %-40s median %.6f s  (min %.6f, max %.6f)\n", label, program, median(seconds),
        *least, *most);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        die("usage: whole_runs RUNS INPUT PROGRAM_A PROGRAM_B");
    char* end = nullptr;
    const long runs = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || runs < 1 || runs > 1000000)
        die("RUNS must be a whole number from 1 to 1000000");
    std::string input = argv[2];
    for (std::size_t at; (at = input.find("\\n")) != std::string::npos;)
        input.replace(at, 2, "\n");
    const char* program_a = argv[3];
    const char* program_b = argv[4];

    const int input_fd = input_file(input);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0)
        die(std::string("cannot open /dev/null: ") + std::strerror(errno));

    // One run of each first, unmeasured: it loads both into the page cache.
    run_once(program_a, input_fd, null_fd);
    run_once(program_b, input_fd, null_fd);
    std::vector<double> a, b, ratio;
    for (long i = 0; i < runs; ++i) {
        a.push_back(run_once(program_a, input_fd, null_fd));
        b.push_back(run_once(program_b, input_fd, null_fd));
        ratio.push_back(a.back() / b.back());
    }

    std::printf(
        "whole runs with \"%s\" on standard input, %ld of each, taken in turn:\n", argv[2], runs);
    report("A", program_a, a);
    report("B", program_b, b);
    const auto [least, most] = std::minmax_element(ratio.begin(), ratio.end());
    std::printf(
        "  A/B, pair by pair: median %.3f  (min %.3f, max %.3f)\n", median(ratio), *least, *most);
    return 0;
}
