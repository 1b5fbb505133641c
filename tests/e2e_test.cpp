// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
// Runs the real program as a user would: standard input through a pipe (or a
// terminal), both outputs captured, every byte and the exit status compared.
//
// Usage: ALTSUM_E2E_TIME_LIMIT=SECONDS e2e_tests [gtest flags] C_LIBRARY COMMAND...
//   SECONDS   how long this run of the suite may take: CTest's limit for it
//   C_LIBRARY "glibc" or "musl" (Linux), or "msvcrt" (Windows): the C library
//             that the program runs on, whose text streams end lines with
//             \n, or \r\n on Windows, and whose texts give the reason of a
//             read or write error
//   COMMAND   how to start the program, e.g. build/altsum or wine altsum.exe
//
// ALTSUM_E2E_FAILING_CLOSE_ENV, where set, is the NAME=VALUE entry that
// makes the program's close of standard output fail (see close_fails.cpp);
// without it, that case is skipped.
#include "temp_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> program_command;
std::string c_library;
std::string line_end;

bool on_windows() { return c_library == "msvcrt"; }

// The C library's text for EIO. The C libraries word it differently; the
// other failures that the cases cause read the same in each.
std::string io_error_reason() { return c_library == "musl" ? "I/O error" : "Input/output error"; }

// Every text that the program writes, spelled here once.
const std::string prompt = "Enter the value for n: ";
const std::string result_head = "Sum of the first n terms= ";
const std::string no_number = "expected a whole number for n";
const std::string out_of_range = "n is out of range (-2147483648 to 2147483647)";
const std::string read_error = "read error";
const std::string write_error = "write error";

std::string result_output(const std::string& result)
{
    return prompt + line_end + result_head + result;
}

// An error as the program writes it, without its line end.
std::string error_text(const std::string& message) { return "altsum: " + message; }

std::string error_line(const std::string& message) { return error_text(message) + line_end; }

// A hang is a failure, not a wait. The waits for the program come from the
// time this run of the suite may take (ALTSUM_E2E_TIME_LIMIT): none is longer
// than a quarter of it, what should come at once is given a third of that,
// and every wait ends before three quarters of the time have passed. So a
// hung program fails its cases with their own messages, each naming what it
// waited for, before CTest would stop the run and say only that it timed out.
int patience_ms = 0;
int at_once_ms = 0;
std::chrono::steady_clock::time_point last_wait_ends;

// How long to wait for what may take wanted_ms: no longer than the waits
// may last.
int wait_ms(int wanted_ms)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        last_wait_ends - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, std::min<long long>(wanted_ms, left.count())));
}

// Where the program's standard streams go, when not to the test's pipes.
struct redirections {
    int stdin_fd = -1;                       // replaces the input pipe
    int stdout_fd = -1;                      // replaces the output pipe
    bool close_stdout = false;               // the program starts with no stdout at all
    rlim_t file_size_limit = RLIM_INFINITY;  // the largest file it may write
    std::vector<std::string> environment;    // NAME=VALUE entries added to its environment
};

void close_all(std::initializer_list<int> fds)
{
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

// A started program and the test's ends of its pipes. A program that a
// failing case leaves running, whatever launcher started it, is killed and
// reaped when the case ends; finish() reaps the others.
struct process {
    pid_t pid = -1;
    int in = -1;   // the program's standard input
    int out = -1;  // its standard output, when that is a pipe
    int err = -1;  // its standard error

    process(pid_t pid_, int in_, int out_, int err_)
        : pid(pid_)
        , in(in_)
        , out(out_)
        , err(err_)
    {
    }
    process(const process&) = delete;
    process& operator=(const process&) = delete;
    ~process()
    {
        close_all({in, out, err});
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct outcome {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when it did not exit normally
    long max_rss_kib = 0;
};

[[noreturn]] void die_in_child(const char* what)
{
    const std::string line = std::string("e2e child: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    _exit(127);
}

void exec_program(const std::vector<std::string>& extra_args)
{
    // The test ignores SIGPIPE for itself; the program must start with the
    // default, as it would from a shell.
    std::signal(SIGPIPE, SIG_DFL);
    std::vector<std::string> args = program_command;
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    die_in_child("exec");
}

void redirect_in_child(const redirections& r, int in, int out, int err)
{
    if (dup2(r.stdin_fd >= 0 ? r.stdin_fd : in, STDIN_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
        die_in_child("dup2");
    if (r.close_stdout)
        close(STDOUT_FILENO);
    else if (dup2(r.stdout_fd >= 0 ? r.stdout_fd : out, STDOUT_FILENO) < 0)
        die_in_child("dup2");
    for (const std::string& entry : r.environment) {
        const std::size_t equals = entry.find('=');
        if (setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1) != 0)
            die_in_child("setenv");
    }
    if (r.file_size_limit != RLIM_INFINITY) {
        // Ignored, the signal leaves the failing write to report EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{r.file_size_limit, r.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            die_in_child("setrlimit");
    }
}

process spawn(const std::vector<std::string>& extra_args = {}, const redirections& r = {})
{
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        close_all({in[0], in[1], out[0], out[1], err[0], err[1]});
        throw std::runtime_error("pipe2 failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close_all({in[0], in[1], out[0], out[1], err[0], err[1]});
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        redirect_in_child(r, in[0], out[1], err[1]);
        exec_program(extra_args);
    }
    close_all({in[0], out[1], err[1]});
    if (r.stdin_fd >= 0) {
        close(in[1]);
        in[1] = -1;
    } else {
        fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    if (r.stdout_fd >= 0 || r.close_stdout) {
        close(out[0]);
        out[0] = -1;
    }
    return process(pid, in[1], out[0], err[0]);
}

// Reads from fd until it has `expected`, or something that cannot become it,
// or the stream ends, or wait_ms have passed; returns what came. A program
// that writes the wrong thing fails the case at once, not after a wait.
std::string read_expecting(int fd, const std::string& expected, int wanted_ms = patience_ms)
{
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms(wanted_ms));
    std::string got;
    while (got.size() < expected.size() && expected.compare(0, got.size(), got) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = read(fd, buf, std::min(sizeof buf, expected.size() - got.size()));
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// Whether p's program has ended, or ends soon after its streams closed; one
// that has not is left to p's destructor to kill.
bool ready_to_reap(const process& p)
{
    const int limit_ms = wait_ms(at_once_ms);
    for (int waited_ms = 0; waited_ms <= limit_ms; waited_ms += 10) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return false;
        if (info.si_pid == p.pid)
            return true;
        usleep(10000);
    }
    ADD_FAILURE() << "the program did not end once its streams were closed";
    return false;
}

// Feeds the rest of the input, closes it, collects both outputs until the
// program closes them, and reaps it.
outcome finish(process& p, const std::string& input)
{
    outcome o;
    std::size_t fed = 0;
    if (p.in >= 0 && input.empty()) {
        close(p.in);
        p.in = -1;
    }
    while (p.in >= 0 || p.out >= 0 || p.err >= 0) {
        pollfd fds[3] = {{p.in, POLLOUT, 0}, {p.out, POLLIN, 0}, {p.err, POLLIN, 0}};
        const int waited_ms = wait_ms(patience_ms);
        const int ready = poll(fds, 3, waited_ms);
        if (ready <= 0) {
            ADD_FAILURE() << "the program neither read its input nor wrote for " << waited_ms
                          << " ms";
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = write(p.in, input.data() + fed, input.size() - fed);
            if (n > 0)
                fed += static_cast<std::size_t>(n);
            // EPIPE: the program has stopped reading, as it may.
            if ((n < 0 && errno != EAGAIN) || fed == input.size()) {
                close(p.in);
                p.in = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if (fds[i].revents == 0)
                continue;
            int& fd = i == 1 ? p.out : p.err;
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                std::string& sink = i == 1 ? o.out : o.err;
                sink.append(buf, static_cast<std::size_t>(n));
            } else {
                close(fd);
                fd = -1;
            }
        }
    }
    close_all({p.in, p.out, p.err});
    p.in = p.out = p.err = -1;
    if (ready_to_reap(p)) {
        int status = 0;
        rusage usage{};
        if (wait4(p.pid, &status, 0, &usage) == p.pid && WIFEXITED(status))
            o.status = WEXITSTATUS(status);
        o.max_rss_kib = usage.ru_maxrss;
        p.pid = -1;
    }
    return o;
}

// Wine, rarely, starts a program without its standard streams: the program
// then writes nothing anywhere and exits 1. It never does that itself, as its
// prompt comes first and every failure ends with a message on standard error,
// so such a run is Wine's failure, and it is made once more. Only a run with
// all three streams on the test's pipes is: what it wrote elsewhere is not
// seen, and what it read elsewhere it may have moved.
bool wine_lost_the_streams(const outcome& o, const redirections& r, bool under_wine)
{
    const bool all_on_pipes = r.stdin_fd < 0 && r.stdout_fd < 0 && !r.close_stdout;
    return under_wine && all_on_pipes && o.out.empty() && o.err.empty() && o.status == 1;
}

outcome run(const std::string& input, const std::vector<std::string>& extra_args = {},
    const redirections& r = {})
{
    process first = spawn(extra_args, r);
    outcome o = finish(first, input);
    if (!wine_lost_the_streams(o, r, on_windows()))
        return o;
    std::fprintf(stderr,
        "the program wrote nothing and exited 1, as when Wine starts it "
        "without its standard streams: running it once more\n");
    process second = spawn(extra_args, r);
    return finish(second, input);
}

// The run made once more is the one that Wine started without its streams,
// and no other: not a run that wrote anything, or ended otherwise, or whose
// streams were not all the test's pipes, and none on Linux. A failure made
// once more could pass the second time and hide a fault.
TEST(harness, runs_again_only_what_wine_started_without_its_streams)
{
    const outcome lost{"", "", 1, 0};
    const redirections pipes;
    EXPECT_TRUE(wine_lost_the_streams(lost, pipes, true));
    EXPECT_FALSE(wine_lost_the_streams(lost, pipes, false)) << "not under Wine";

    const outcome other_runs[]
        = {{"", error_line(no_number), 1, 0}, {prompt, "", 1, 0}, {"", "", 2, 0}};
    for (const outcome& o : other_runs)
        EXPECT_FALSE(wine_lost_the_streams(o, pipes, true))
            << "a run that wrote " << testing::PrintToString(o.out) << " and "
            << testing::PrintToString(o.err) << " and exited " << o.status;

    redirections input_elsewhere;
    input_elsewhere.stdin_fd = STDIN_FILENO;
    redirections output_elsewhere;
    output_elsewhere.stdout_fd = STDOUT_FILENO;
    redirections no_output;
    no_output.close_stdout = true;
    for (const redirections& r : {input_elsewhere, output_elsewhere, no_output})
        EXPECT_FALSE(wine_lost_the_streams(lost, r, true))
            << "a run whose streams are not all pipes";
}

// Runs the program with fd, rather than a pipe, as its standard input.
outcome run_reading_from(int fd)
{
    redirections r;
    r.stdin_fd = fd;
    return run("", {}, r);
}

struct dialogue_case {
    const char* name;
    std::string input;
    std::string result;  // the digits after "= ", for a run that succeeds
    std::string error;   // the message after "altsum: ", for one that fails
};

void PrintTo(const dialogue_case& c, std::ostream* os) { *os << c.name; }

class piped_dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(piped_dialogue, writes_exactly_the_expected_bytes)
{
    const dialogue_case& c = GetParam();
    const outcome o = run(c.input);
    if (c.error.empty()) {
        EXPECT_EQ(o.out, result_output(c.result));
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.status, 0);
    } else {
        EXPECT_EQ(o.out, prompt);
        EXPECT_EQ(o.err, error_line(c.error));
        EXPECT_EQ(o.status, 1);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(numbers, piped_dialogue, testing::Values(
    dialogue_case{"five", "5\n", "3", ""},
    dialogue_case{"no_line_end", "5", "3", ""},
    dialogue_case{"windows_line_end", "5\r\n", "3", ""},
    dialogue_case{"after_empty_lines", "\n\n5\n", "3", ""},
    dialogue_case{"after_windows_empty_lines", "\r\n\r\n7\r\n", "4", ""},
    dialogue_case{"after_blanks_and_tabs", " \t \v\f 5\n", "3", ""},
    dialogue_case{"plus_sign", "+7\n", "4", ""},
    dialogue_case{"negative", "-3\n", "0", ""},
    dialogue_case{"zero", "0\n", "0", ""},
    dialogue_case{"letters_after", "42abc\n", "-21", ""},
    dialogue_case{"only_first_number", "4 9\n", "-2", ""},
    dialogue_case{"leading_zeros", "000012\n", "-6", ""},
    dialogue_case{"even_count", "100\n", "-50", ""},
    dialogue_case{"smallest", "-2147483648\n", "0", ""},
    dialogue_case{"largest", "2147483647\n", "1073741824", ""},
    dialogue_case{"long_white_space_run", std::string(1 << 20, ' ') + "11", "6", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(errors, piped_dialogue, testing::Values(
    dialogue_case{"empty_input", "", "", no_number},
    dialogue_case{"white_space_only", " \n\t\n", "", no_number},
    dialogue_case{"letters", "abc\n", "", no_number},
    dialogue_case{"sign_alone", "+\n", "", no_number},
    dialogue_case{"space_after_sign", "- 5\n", "", no_number},
    dialogue_case{"two_signs", "+-5\n", "", no_number},
    dialogue_case{"just_above_range", "2147483648\n", "", out_of_range},
    dialogue_case{"just_below_range", "-2147483649\n", "", out_of_range},
    dialogue_case{"would_wrap_to_5", "4294967301\n", "", out_of_range},
    dialogue_case{"hundred_nines", std::string(100, '9') + "\n", "", out_of_range}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(arguments, change_nothing)
{
    const std::vector<std::vector<std::string>> argument_lists
        = {{"--help"}, {"-n", "9"}, {"", "   "}, {"7", "abc", "--", "-"}};
    for (const auto& args : argument_lists) {
        const outcome o = run("5\n", args);
        EXPECT_EQ(o.out, result_output("3")) << "with " << args.size() << " arguments";
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.status, 0);
    }
}

TEST(prompt, is_written_before_any_input_is_given)
{
    process p = spawn();
    const std::string before_input = read_expecting(p.out, prompt);
    EXPECT_EQ(before_input, prompt);
    const outcome o = finish(p, "5\n");
    EXPECT_EQ(before_input + o.out, result_output("3"));
    EXPECT_EQ(o.status, 0);
}

// On a pipe that stays open, the answer must come as soon as the number has
// ended, whatever character ends it.
TEST(input_left_open, is_answered_once_the_number_ends)
{
    for (const std::string input : {"5\r", "5 ", "5\n"}) {
        process p = spawn();
        ASSERT_EQ(write(p.in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        const std::string answer = read_expecting(p.out, result_output("3"), at_once_ms);
        EXPECT_EQ(answer, result_output("3")) << "after " << testing::PrintToString(input);
        const outcome o = finish(p, "");
        EXPECT_EQ(o.status, 0);
    }
}

// A prompt that cannot be written ends the run at once: nobody was asked for
// input, so none is waited for.
TEST(write_errors, at_the_prompt_end_the_run_before_any_input)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    redirections to_full;
    to_full.stdout_fd = full;
    redirections closed;
    closed.close_stdout = true;
    const struct {
        redirections stdout_target;
        std::string reason;
    } cases[] = {{to_full, "No space left on device"}, {closed, "Bad file descriptor"}};

    for (const auto& c : cases) {
        process p = spawn({}, c.stdout_target);
        const std::string expected = error_line(write_error + ": " + c.reason);
        EXPECT_EQ(read_expecting(p.err, expected, at_once_ms), expected);
        const outcome o = finish(p, "5\n");
        EXPECT_EQ(o.status, 1) << c.reason;
    }
    close(full);
}

// The prompt fits in the file and the result does not, so the write that
// fails is the result's.
TEST(write_errors, of_the_result_are_reported_with_status_1)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    redirections limited;
    limited.stdout_fd = fileno(file);
    limited.file_size_limit = prompt.size();
    const outcome o = run("5\n", {}, limited);

    std::string written(64, '\0');
    const ssize_t n = pread(fileno(file), written.data(), written.size(), 0);
    std::fclose(file);
    ASSERT_GE(n, 0);
    written.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(written, prompt);
    EXPECT_EQ(o.status, 1);
    const std::string reason_follows = error_text(write_error + ": ");
    EXPECT_EQ(o.err.substr(0, reason_follows.size()), reason_follows) << o.err;
    // The reason is the C library's; only Linux's are known here.
    if (!on_windows()) {
        EXPECT_EQ(o.err, error_line(write_error + ": File too large"));
    }
}

// Runs the program on stdin_fd, which it cannot read, and closes stdin_fd.
void expect_read_error(int stdin_fd, const std::string& reason)
{
    ASSERT_GE(stdin_fd, 0) << std::strerror(errno);
    const outcome o = run_reading_from(stdin_fd);
    close(stdin_fd);
    EXPECT_EQ(o.out, prompt);
    EXPECT_EQ(o.err, error_line(read_error + ": " + reason));
    EXPECT_EQ(o.status, 1);
}

TEST(read_errors, of_a_write_only_stdin_are_reported_with_status_1)
{
    expect_read_error(open("/dev/null", O_WRONLY | O_CLOEXEC), "Bad file descriptor");
}

// Quoted for sh: the text stands as one word, whatever it holds.
std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs an sh command line and returns what it wrote to standard output.
std::string output_of(const std::string& command)
{
    std::string out;
    // The commands are the test's own, with every outside word quoted.
    std::FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
    if (pipe == nullptr)
        return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// What a tmux pane shows: its lines with their trailing blanks dropped, and
// the empty lines below the text left out.
std::string trimmed_screen(std::string screen)
{
    while (!screen.empty() && screen.back() == '\n')
        screen.pop_back();
    return screen;
}

// A person at a terminal: the program runs in a tmux window of 80 by 24, and
// the test types as a person would and reads the screen back. Under Wine the
// console is drawn with escape codes, so the screen, not the bytes, is what to
// compare. The tmux server, and the program in it, are ended when the
// session goes out of scope, however the case ends.
struct tmux_session {
    std::string dir;
    std::string tmux;
    std::string status_file;
    std::string window;
    mutable bool made_again = false;

    // shell_command runs in the window; after it, the shell notes its exit
    // status where the test can see it and keeps the window open, unchanged.
    explicit tmux_session(const std::string& shell_command)
        : dir(temp_path("altsum-tmux"))
        , tmux("tmux -S " + shell_quoted(dir + "/socket") + " ")
        , status_file(dir + "/status")
        , window(shell_command + "; echo $? > " + shell_quoted(status_file) + "; exec sleep "
              + std::to_string(4 * patience_ms / 1000))
    {
        if (mkdir(dir.c_str(), 0700) != 0)
            ADD_FAILURE() << "mkdir " << dir << ": " << std::strerror(errno);
        start();
    }
    void start() const { output_of(tmux + "new-session -d -x 80 -y 24 " + shell_quoted(window)); }

    // Wine, rarely, does not start the program in the window, which then
    // ends having shown nothing: the program never does that itself, as its
    // prompt comes first. Under Wine such a window is made once more, and
    // the log says so; a program that shows nothing fails both.
    bool made_again_after_wine_lost_the_program(const std::string& shown) const
    {
        if (!on_windows() || made_again || !shown.empty())
            return false;
        std::fprintf(stderr,
            "the window ended having shown nothing, as when Wine does not start the "
            "program: making it once more\n");
        output_of(tmux + "kill-server 2>/dev/null");
        std::remove(status_file.c_str());
        start();
        made_again = true;
        return true;
    }
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;
    ~tmux_session()
    {
        output_of(tmux + "kill-server 2>/dev/null");
        output_of("rm -rf " + shell_quoted(dir));
    }

    std::string screen() const { return trimmed_screen(output_of(tmux + "capture-pane -p")); }
    std::string cursor() const
    {
        return output_of(tmux + "display-message -p '#{cursor_x},#{cursor_y}'");
    }
    void type(const std::string& keys) const { output_of(tmux + "send-keys " + keys); }

    // Waits until the screen shows `expected` with the cursor at `at`, and
    // stops at once when it shows something that cannot become that, or
    // soon after the program has ended without showing it.
    bool shows(const std::string& expected, const std::string& at) const
    {
        auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms(patience_ms));
        bool ended = false;
        for (;;) {
            const std::string shown = screen();
            if (shown == expected && cursor() == at)
                return true;
            const bool can_still_become_it
                = shown.size() <= expected.size() && expected.compare(0, shown.size(), shown) == 0;
            const auto now = std::chrono::steady_clock::now();
            if (ended && now > deadline && made_again_after_wine_lost_the_program(shown)) {
                ended = false;
                deadline = now + std::chrono::milliseconds(wait_ms(patience_ms));
                continue;
            }
            if (!can_still_become_it || now > deadline)
                return false;
            // What an ended program wrote reaches the screen within moments.
            if (!ended && access(status_file.c_str(), F_OK) == 0) {
                ended = true;
                deadline = std::min(deadline, now + std::chrono::seconds(1));
            }
            usleep(20000);
        }
    }

    // The program's exit status, as the shell noted it, or "" when it has not
    // ended within patience.
    std::string exit_status() const
    {
        std::string status = noted_status();
        if (status.empty() || !on_windows() || made_again || !shows_nothing_for_a_moment()
            || !made_again_after_wine_lost_the_program(screen()))
            return status;
        return noted_status();
    }

    // The status that the window's shell notes, once it has, or "" when it
    // has not within patience.
    std::string noted_status() const
    {
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms(patience_ms));
        while (access(status_file.c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return "";
            usleep(20000);
        }
        usleep(20000);  // the shell may not have written the number yet
        return output_of("cat " + shell_quoted(status_file));
    }

    // Whether the screen of an ended program stays empty while what it
    // wrote would reach it.
    bool shows_nothing_for_a_moment() const
    {
        for (int waited_ms = 0; waited_ms < 1000; waited_ms += 20) {
            if (!screen().empty())
                return false;
            usleep(20000);
        }
        return true;
    }
};

std::string program_as_shell_words()
{
    std::string words;
    for (const std::string& word : program_command)
        words += shell_quoted(word) + " ";
    return words;
}

// The program's command line in the window, with what comes before it (a
// pipe into it) and after it (a redirection). Ctrl-Z would stop the program
// in the window's shell rather than reach it: a Windows console takes it as
// the end of input.
std::string in_window(const std::string& before, const std::string& after = "")
{
    return "stty susp undef; " + before + program_as_shell_words() + after;
}

// The screen drops the blank that ends the prompt; the cursor shows it.
const std::string prompt_on_screen = prompt.substr(0, prompt.find_last_not_of(' ') + 1);

// At a terminal whose input comes from elsewhere, the prompt's line is still
// open when an error comes, whatever the error: the error starts a line of
// its own. The tmux tests and the pseudo-terminal tests run these cases.
struct input_elsewhere_case {
    const char* name;
    std::string input;    // what standard input holds, unless it is a directory
    bool directory;       // standard input is a directory, /
    std::string message;  // after "altsum: "; the reason of a read error is Linux's
};

const input_elsewhere_case input_elsewhere_cases[] = {
    {"letters", "abc", false, no_number},
    {"a number out of range", "99999999999", false, out_of_range},
    {"a sign after a blank", " -", false, no_number},
    {"empty input", "", false, no_number},
    {"a directory", "", true, read_error + ": Is a directory"},
};

TEST(console, in_a_terminal_shows_the_dialogue_and_leaves_the_cursor_behind_the_sum)
{
    if (output_of("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    const tmux_session console(in_window(""));
    ASSERT_TRUE(console.shows(prompt_on_screen, "23,0\n")) << "expected the prompt:\n"
                                                           << prompt_on_screen << "\ngot:\n"
                                                           << console.screen();
    console.type("5 Enter");
    const std::string status = console.exit_status();
    const std::string expected = prompt + "5\n\n" + result_head + "3";
    EXPECT_EQ(console.screen(), expected);
    EXPECT_EQ(console.cursor(), "27,2\n") << "the cursor must stand right behind the sum";
    EXPECT_EQ(status, "0\n");
}

// An error starts a line of its own whatever was typed before the input
// ended: nothing, or text that no Enter has ended, at the console's own end
// of input (Ctrl-D on Linux, twice where the first only hands over what was
// typed; Ctrl-Z and Enter on Windows, where the Enter has ended the line).
TEST(console, in_a_terminal_shows_an_error_on_a_line_of_its_own)
{
    if (output_of("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    const bool windows = on_windows();
    const struct {
        std::string typed;  // keys for tmux, before the end of input
        std::string shown;  // what the screen shows of them
        std::string message;
    } cases[] = {
        {"", windows ? " ^Z" : "", no_number},
        {"abc", windows ? " abc^Z" : " abc", no_number},
        {"+x", windows ? " +x^Z" : " +x", no_number},
        {windows ? "99999999999" : "99999999999 C-d", windows ? " 99999999999^Z" : " 99999999999",
            out_of_range},
    };
    for (const auto& c : cases) {
        const tmux_session console(in_window(""));
        ASSERT_TRUE(console.shows(prompt_on_screen, "23,0\n")) << "expected the prompt:\n"
                                                               << prompt_on_screen << "\ngot:\n"
                                                               << console.screen();
        console.type(c.typed + (windows ? " C-z Enter" : " C-d"));
        const std::string status = console.exit_status();
        EXPECT_EQ(console.screen(), prompt_on_screen + c.shown + "\n" + error_text(c.message))
            << "typed: " << c.typed;
        EXPECT_EQ(status, "1\n") << "typed: " << c.typed;
    }
}

// With standard error elsewhere, the line end that ends the prompt's line
// goes to the terminal and the error alone to standard error.
TEST(console, with_errors_elsewhere_ends_the_prompt_line_on_the_screen)
{
    if (output_of("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    const bool windows = on_windows();
    // Removed however the test ends, a failed assertion's early return too.
    struct removed_at_end {
        std::string path;
        ~removed_at_end() { std::remove(path.c_str()); }
    };
    const removed_at_end errors_file{temp_path("altsum-errors")};
    const std::string& errors = errors_file.path;
    {
        const tmux_session console(in_window("", " 2>" + shell_quoted(errors)));
        ASSERT_TRUE(console.shows(prompt_on_screen, "23,0\n")) << "expected the prompt:\n"
                                                               << prompt_on_screen << "\ngot:\n"
                                                               << console.screen();
        console.type(windows ? "C-z Enter" : "C-d");
        EXPECT_EQ(console.exit_status(), "1\n");
        EXPECT_EQ(console.cursor(), "0,1\n") << "the prompt's line must have ended";
    }
    EXPECT_EQ(output_of("cat " + shell_quoted(errors)), error_line(no_number));
}

TEST(console, with_input_from_elsewhere_shows_an_error_on_a_line_of_its_own)
{
    if (output_of("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    const bool windows = on_windows();
    for (const auto& c : input_elsewhere_cases) {
        const tmux_session console(c.directory
                ? in_window("", "</")
                : in_window("printf %s " + shell_quoted(c.input) + " | "));
        const std::string status = console.exit_status();
        std::string expected = prompt_on_screen + "\n" + error_text(c.message);
        std::string shown = console.screen();
        if (windows && c.directory) {
            // The C library's reason for the failure is Wine's own.
            expected = prompt_on_screen + "\n" + error_text(read_error + ": ");
            shown.resize(std::min(shown.size(), expected.size()));
        }
        EXPECT_EQ(shown, expected) << c.name;
        EXPECT_EQ(status, "1\n") << c.name;
    }
}

// The cases below need Linux itself: a pseudo-terminal, the kernel's
// error for reading a directory, or its accounting of memory.

// Reads what the program writes to a terminal until it has gone: the
// terminal's master side then reports EIO.
std::string read_until_gone(int terminal)
{
    std::string screen;
    char buf[4096];
    pollfd p{terminal, POLLIN, 0};
    while (poll(&p, 1, wait_ms(patience_ms)) > 0) {
        const ssize_t n = read(terminal, buf, sizeof buf);
        if (n <= 0)
            break;
        screen.append(buf, static_cast<std::size_t>(n));
    }
    return screen;
}

// Reaps p's program, once it has ended; -1 when it did not exit normally.
int exit_status_of(process& p)
{
    int status = 0;
    const bool reaped = ready_to_reap(p) && waitpid(p.pid, &status, 0) == p.pid;
    if (reaped)
        p.pid = -1;
    return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a pseudo-terminal shows of a run whose standard output and error are
// the terminal: the prompt, then what the keys typed there bring (the
// terminal echoes them, and shows a line end as \r\n). With stdin_fd,
// standard input is that instead and nothing is typed.
struct terminal_run {
    std::string screen;
    int status = -1;
};

terminal_run run_at_terminal(const std::string& keys, int stdin_fd = -1, int stderr_fd = -1)
{
    terminal_run result;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        if ((stdin_fd >= 0 && dup2(stdin_fd, STDIN_FILENO) < 0)
            || (stderr_fd >= 0 && dup2(stderr_fd, STDERR_FILENO) < 0))
            die_in_child("dup2");
        exec_program({});
    }
    process program(pid, terminal, -1, -1);

    result.screen = read_expecting(terminal, prompt);
    if (result.screen != prompt)
        return result;  // the caller's comparison shows what came instead
    if (!keys.empty()
        && write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        ADD_FAILURE() << "cannot type at the terminal: " << std::strerror(errno);
    result.screen += read_until_gone(terminal);
    result.status = exit_status_of(program);
    return result;
}

TEST(linux_console, shows_prompt_typed_number_empty_line_and_result)
{
    // The Enter key sends a carriage return.
    const terminal_run seen = run_at_terminal("5\r");
    EXPECT_EQ(seen.screen, prompt + "5\r\n\r\n" + result_head + "3");
    EXPECT_EQ(seen.status, 0);
}

// Ctrl-C at the prompt ends the program by SIGINT, as it ends other tools:
// no message and no result, and a shell shows status 130.
TEST(linux_console, ctrl_c_at_the_prompt_ends_the_program_by_sigint)
{
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "forkpty: " << std::strerror(errno);
    if (pid == 0)
        exec_program({});
    process program(pid, terminal, -1, -1);
    ASSERT_EQ(read_expecting(terminal, prompt), prompt);
    ASSERT_EQ(write(terminal, "\003", 1), 1)
        << "cannot type at the terminal: " << std::strerror(errno);
    const std::string after_the_prompt = read_until_gone(terminal);
    EXPECT_EQ(after_the_prompt.find("altsum"), std::string::npos) << after_the_prompt;
    EXPECT_EQ(after_the_prompt.find(result_head), std::string::npos) << after_the_prompt;
    int status = 0;
    ASSERT_TRUE(ready_to_reap(program));
    ASSERT_EQ(waitpid(program.pid, &status, 0), program.pid);
    program.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        << "the program ended otherwise: status " << status;
}

// Whatever was typed on the prompt's line, the error starts a line of its
// own; when Enter has ended that line, no empty line comes between. Ctrl-D
// hands over what was typed, and ends the input only on its own.
TEST(linux_console, shows_an_error_on_a_line_of_its_own)
{
    const struct {
        const char* name;
        std::string keys;
        std::string shown;  // between the prompt and the error: the echo, the line end
        std::string message;
    } cases[] = {
        {"Ctrl-D at the prompt", "\x04", "\r\n", no_number},
        {"Enter, then Ctrl-D", "\r\x04", "\r\n", no_number},
        {"blanks, then Ctrl-D twice", "  \x04\x04", "  \r\n", no_number},
        {"letters, then Enter", "abc\r", "abc\r\n", no_number},
        {"letters, then Ctrl-D", "abc\x04", "abc\r\n", no_number},
        {"a sign and a letter, then Ctrl-D", "+x\x04", "+x\r\n", no_number},
        {"too many digits, then Ctrl-D twice", "99999999999\x04\x04", "99999999999\r\n",
            out_of_range},
        {"too many digits, then Enter", "99999999999\r", "99999999999\r\n", out_of_range},
    };
    for (const auto& c : cases) {
        const terminal_run seen = run_at_terminal(c.keys);
        EXPECT_EQ(seen.screen, prompt + c.shown + error_text(c.message) + "\r\n") << c.name;
        EXPECT_EQ(seen.status, 1) << c.name;
    }
}

// With standard error elsewhere, the prompt's line is ended on the terminal,
// and standard error receives the error line alone.
TEST(linux_console, with_errors_elsewhere_ends_the_prompt_line_on_the_terminal)
{
    const struct {
        const char* name;
        std::string keys;
        std::string echoed;
    } cases[] = {
        {"Ctrl-D at the prompt", "\x04", ""},
        {"letters, then Ctrl-D", "abc\x04", "abc"},
    };
    for (const auto& c : cases) {
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        const terminal_run seen = run_at_terminal(c.keys, -1, fileno(errors));
        std::string written(256, '\0');
        const ssize_t n = pread(fileno(errors), written.data(), written.size(), 0);
        std::fclose(errors);
        written.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(seen.screen, prompt + c.echoed + "\r\n") << c.name;
        EXPECT_EQ(written, error_line(no_number)) << c.name;
        EXPECT_EQ(seen.status, 1) << c.name;
    }
}

TEST(linux_console, with_input_from_elsewhere_shows_an_error_on_a_line_of_its_own)
{
    for (const auto& c : input_elsewhere_cases) {
        std::FILE* file = c.directory ? nullptr : std::tmpfile();
        const int input = c.directory ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : (file == nullptr ? -1 : fileno(file));
        ASSERT_GE(input, 0) << c.name << ": " << std::strerror(errno);
        if (file != nullptr) {
            ASSERT_EQ(std::fwrite(c.input.data(), 1, c.input.size(), file), c.input.size());
            ASSERT_TRUE(std::fflush(file) == 0 && lseek(input, 0, SEEK_SET) == 0);
        }
        const terminal_run seen = run_at_terminal("", input);
        if (file != nullptr)
            std::fclose(file);
        else
            close(input);
        EXPECT_EQ(seen.screen, prompt + "\r\n" + error_text(c.message) + "\r\n") << c.name;
        EXPECT_EQ(seen.status, 1) << c.name;
    }
}

// The close is where some file systems first tell of a lost write. The
// test's environment names the NAME=VALUE entry that preloads
// close_fails.cpp into the program (LD_PRELOAD itself, or an emulator's way
// of passing it on); that library takes the errno to fail with from
// ALTSUM_FAILING_CLOSE_ERRNO.
TEST(linux_write_errors, at_the_close_of_stdout_are_reported_with_status_1)
{
    const char* preload = std::getenv("ALTSUM_E2E_FAILING_CLOSE_ENV");
    if (preload == nullptr)
        GTEST_SKIP() << "ALTSUM_E2E_FAILING_CLOSE_ENV does not say how to make the close fail";
    const struct {
        const char* errno_value;
        std::string message;
    } cases[] = {{"5", write_error + ": " + io_error_reason()}, {"0", write_error}};
    for (const auto& c : cases) {
        redirections r;
        r.environment = {preload, std::string("ALTSUM_FAILING_CLOSE_ERRNO=") + c.errno_value};
        const outcome o = run("5\n", {}, r);
        EXPECT_EQ(o.out, result_output("3"));
        EXPECT_EQ(o.err, error_line(c.message)) << "errno " << c.errno_value;
        EXPECT_EQ(o.status, 1);
    }
}

// A terminal whose other end has gone refuses every write with EIO: the
// result cannot reach it. The terminal is not the program's controlling
// one, so no hang-up signal ends the program first.
TEST(linux_write_errors, to_a_terminal_that_has_gone_are_reported_with_status_1)
{
    int terminal = -1;
    int program_side = -1;
    ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, nullptr), 0)
        << std::strerror(errno);
    // Only the program's standard output may hold the terminal open.
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    fcntl(program_side, F_SETFD, FD_CLOEXEC);
    redirections r;
    r.stdout_fd = program_side;
    process p = spawn({}, r);
    close(program_side);
    EXPECT_EQ(read_expecting(terminal, prompt), prompt);
    close(terminal);
    const outcome o = finish(p, "5\n");
    EXPECT_EQ(o.err, error_line(write_error + ": " + io_error_reason()));
    EXPECT_EQ(o.status, 1);
}

TEST(linux_read_errors, are_reported_with_status_1)
{
    expect_read_error(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), "Is a directory");
}

// A child's peak memory counts what it shared with the test at fork time, so
// the long input goes through a file rather than through the test's memory.
TEST(linux_memory, stays_flat_however_long_the_input)
{
    std::FILE* small_input = std::tmpfile();
    std::FILE* large_input = std::tmpfile();
    ASSERT_NE(small_input, nullptr);
    ASSERT_NE(large_input, nullptr);
    ASSERT_NE(std::fputs("1\n", small_input), EOF);
    const std::string zeros(1 << 16, '0');
    for (int i = 0; i < 1024; ++i)  // 64 MiB of leading zeros
        ASSERT_EQ(std::fwrite(zeros.data(), 1, zeros.size(), large_input), zeros.size());
    ASSERT_NE(std::fputs("1\n", large_input), EOF);
    for (std::FILE* f : {small_input, large_input})
        ASSERT_TRUE(std::fflush(f) == 0 && lseek(fileno(f), 0, SEEK_SET) == 0);

    const outcome small = run_reading_from(fileno(small_input));
    const outcome large = run_reading_from(fileno(large_input));
    std::fclose(small_input);
    std::fclose(large_input);

    EXPECT_EQ(small.out, result_output("1"));
    EXPECT_EQ(large.out, result_output("1"));
    EXPECT_EQ(large.status, 0);
    EXPECT_LT(large.max_rss_kib - small.max_rss_kib, 8 * 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const std::vector<std::string> c_libraries = {"glibc", "musl", "msvcrt"};
    const char* time_limit = std::getenv("ALTSUM_E2E_TIME_LIMIT");
    const long limit_s = time_limit == nullptr ? 0 : std::strtol(time_limit, nullptr, 10);
    if (argc < 3 || limit_s <= 0
        || std::find(c_libraries.begin(), c_libraries.end(), argv[1]) == c_libraries.end()) {
        std::fprintf(stderr,
            "usage: ALTSUM_E2E_TIME_LIMIT=SECONDS %s [gtest flags] glibc|musl|msvcrt COMMAND...\n",
            argv[0]);
        return 2;
    }
    patience_ms = static_cast<int>(limit_s * 1000 / 4);
    at_once_ms = patience_ms / 3;
    last_wait_ends = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s * 3 / 4);
    // Started with a standard stream closed, the test would hand that number
    // to a pipe, and the child's redirections would then misfire.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd)
            return 2;
    c_library = argv[1];
    line_end = on_windows() ? "\r\n" : "\n";
    program_command.assign(argv + 2, argv + argc);
    // A program that stops reading early closes the pipe under the writer.
    std::signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
