// What a command costs a program on the library, from the call to its status: `true` and
// `cls` run with `dos_run_command` through the sandbox host (made beforehand, as it is
// while a program's user reads its first screens) and in the sandbox the interpreter makes
// of its own, and `true` listed with `dos_command_lines` through the host; beside them
// /bin/true started bare with posix_spawn and waited for. Medians of interleaved rounds, in
// milliseconds, on a scratch drive, with the interpreter built beside the programs.
//
//     command_run_bench BIN_DIR [ROUNDS]
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using platform::testing::command_way;

bool bare_true() {
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    pid_t child = 0;
    int status = 1;
    return posix_spawn(&child, program, nullptr, nullptr, argv, environ) == 0 &&
           ::waitpid(child, &status, 0) == child && status == 0;
}

bool run(command_way way, const char *line) {
    platform::testing::send_commands(way);
    return dos_run_command(line) == 0;
}

bool listed(const char *line) {
    platform::testing::send_commands(command_way::host_always);
    return dos_command_lines(
               line, [](const char *, void *) {}, nullptr) == 0;
}

struct measurement {
    const char *name;
    std::function<bool()> once;
    std::vector<double> milliseconds;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: command_run_bench BIN_DIR [ROUNDS]\n", stderr);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string interpreter = std::string(argv[1]) + "/textwin-command";
    char scratch[] = "/tmp/command-run-XXXXXX";
    if (!::mkdtemp(scratch) || !platform::testing::map_drives(std::string("C=") + scratch)) {
        std::fputs("command_run_bench: no scratch drive\n", stderr);
        return 1;
    }
    ::setenv("COMSPEC", interpreter.c_str(), 1);
    // The commands write to a terminal of nobody's: their output is not what is measured.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    std::vector<measurement> measurements{
        {"/bin/true started bare", bare_true, {}},
        {"true through the sandbox host", [] { return run(command_way::host_always, "true"); }, {}},
        {"cls through the sandbox host", [] { return run(command_way::host_always, "cls"); }, {}},
        {"true listed through the sandbox host", [] { return listed("true"); }, {}},
        {"true in the interpreter's own sandbox",
         [] { return run(command_way::interpreter_alone, "true"); },
         {}},
    };
    bool all_ran = run(command_way::host_always, "true"); // the host made, as a program has it
    for (int round = 0; round < rounds; ++round) {
        for (measurement &m : measurements) {
            const auto start = std::chrono::steady_clock::now();
            all_ran = m.once() && all_ran;
            m.milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    for (const measurement &m : measurements) {
        // On standard error: standard output is the commands'.
        std::fprintf(stderr, "%-40s %6.3f ms (median of %d)\n", m.name, median(m.milliseconds),
                     rounds);
    }
    std::filesystem::remove_all(scratch);
    return all_ran ? 0 : 1;
}
