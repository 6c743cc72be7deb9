// The command interpreter named by COMSPEC.
//
// DOS hands the interpreter the command tail "/c " + line; here the tail is its argv:
// [COMSPEC, "/c", line], the line as one argument, so that the interpreter sees it exactly.
// The child runs in the host directory of the current DOS directory, in a process group
// of its own, with the terminal handed to it: when the program owns its terminal, the
// child's group becomes the terminal's foreground while it runs, so that the terminal's
// keys (Ctrl-C, Ctrl-\) reach the child alone. Ctrl-Z suspends the child and the program
// together, as a shell's job, and both go on together. Like system(), the program ignores
// Ctrl-C and Ctrl-\ while it waits.
//
// Once the sandbox host is ready (see dos_command_host.cpp), the host starts the
// interpreter in the commands' sandbox, made once for the run; until then the program
// starts it itself, and the interpreter makes a sandbox for its command. Either way the
// command is the same job of the terminal.
//
// A signal that ends the program ends the child's group too (see abort_cleanup.h), so
// that no command outlives the program and writes on after it.
#include "platform/dos/abort_cleanup.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_command_host.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"
#include "platform/dos/settings_check.h"
#include "platform/pc/abort_hook.h"
#include "platform/pc/front_end.h"
#include "platform/pc/signals_held.h"

#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr size_t longest_command_line = 123;
// How long a command has to end after SIGTERM when the program is ended, before SIGKILL.
constexpr long grace_ms = 500;
constexpr long grace_step_ms = 10;

// The command that runs, for the abort clean-up: its process group (0 while none runs)
// and the terminal it was handed (-1 when none was).
volatile sig_atomic_t command_group = 0;
volatile sig_atomic_t command_terminal = -1;

// The program's terminal when the program is in its foreground, so that the command can
// be given it; -1 otherwise (no terminal, or a background job).
int owned_terminal() {
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp()) {
        return terminal;
    }
    if (terminal >= 0) {
        ::close(terminal);
    }
    return -1;
}

// Makes `group` the terminal's foreground. SIGTTOU is held, as a process outside the
// foreground may do this only then. Safe in a signal handler.
void give_terminal(int terminal, pid_t group) {
    if (terminal < 0) {
        return;
    }
    sigset_t stop_on_output;
    sigset_t saved;
    sigemptyset(&stop_on_output);
    sigaddset(&stop_on_output, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &stop_on_output, &saved);
    ::tcsetpgrp(terminal, group);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// Whether the command has ended: a child of the program's, its first process (left
// unreaped, so that its number, the group's, stays taken); one the sandbox host started,
// its whole group. Safe in a signal handler.
bool has_ended(pid_t leader) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD && ::kill(-leader, 0) != 0;
    }
    return info.si_pid == leader;
}

void sleep_ms(long milliseconds) {
    timespec pause{0, milliseconds * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Ignores the terminal's interrupt keys while it lives; the child gets the defaults back.
class interrupt_keys_ignored {
  public:
    interrupt_keys_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_interrupt);
        sigaction(SIGQUIT, &ignore, &saved_quit);
    }
    ~interrupt_keys_ignored() {
        sigaction(SIGINT, &saved_interrupt, nullptr);
        sigaction(SIGQUIT, &saved_quit, nullptr);
    }
    interrupt_keys_ignored(const interrupt_keys_ignored &) = delete;
    interrupt_keys_ignored &operator=(const interrupt_keys_ignored &) = delete;

  private:
    struct sigaction saved_interrupt {};
    struct sigaction saved_quit {};
};

// The interpreter as a path that still holds in the child's directory.
std::string absolute(const char *path) {
    if (path[0] == '/') {
        return path;
    }
    char directory[PATH_MAX];
    return ::getcwd(directory, sizeof directory) ? std::string(directory) + "/" + path
                                                 : std::string(path);
}

// The user suspended the command (Ctrl-Z): the program stops beside it, as one job of the
// shell, and when the shell goes on with the program, the command goes on with it.
void suspend_beside(pid_t command, int terminal) {
    give_terminal(terminal, ::getpgrp());
    ::raise(SIGTSTP);
    give_terminal(terminal, command);
}

// The command stopped with `signal`: a suspension by the user (Ctrl-Z) suspends the
// program beside it; then it goes on. One that met the terminal before the terminal was its
// own goes on at once; one stopped from elsewhere is let go on by whoever stopped it.
void after_stop(pid_t command, int terminal, int signal) {
    if (terminal < 0) {
        return;
    }
    if (signal != SIGTTIN && signal != SIGTTOU) {
        suspend_beside(command, terminal);
    }
    ::kill(-command, SIGCONT);
}

// Records the running command for the abort clean-up.
void record_command(pid_t command, int terminal) {
    const platform::signals_held held;
    command_group = command;
    command_terminal = terminal;
}

// Waits for the command the program started to end: its exit status, 128 + n when signal
// n ended it.
int wait_for(pid_t command, int terminal) {
    int status = 0;
    while (true) {
        if (::waitpid(command, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        after_stop(command, terminal, WSTOPSIG(status));
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status); // ended by a signal: a failure, as a shell reports it
}

// Starts the interpreter in a process group of its own and records it for the abort
// clean-up; the child's number, or -1 when it cannot start.
pid_t start_command(const char *interpreter, const char *line, int terminal) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string directory = platform::dos::current_host_directory();
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    const platform::signals_held held;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &held.saved());
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);

    char switch_c[] = "/c";
    std::string program = absolute(interpreter);
    std::string command(line);
    char *argv[] = {program.data(), switch_c, command.data(), nullptr};
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    give_terminal(terminal, child);
    record_command(child, terminal);
    return child;
}

// Waits for the command the sandbox host started: its exit status, or -1 when the
// interpreter could not be started.
int wait_in_host(int terminal) {
    pid_t command = 0;
    bool started = true;
    while (true) {
        const platform::dos::command_notice notice = platform::dos::next_command_notice();
        switch (notice.kind) {
        case platform::dos::command_notice::started:
            command = notice.value;
            record_command(command, terminal); // it took the terminal itself
            break;
        case platform::dos::command_notice::stopped:
            after_stop(command, terminal, notice.value);
            break;
        case platform::dos::command_notice::not_started:
            started = false;
            break;
        case platform::dos::command_notice::ended:
            return started ? notice.value : -1;
        case platform::dos::command_notice::lost:
            return -1;
        }
    }
}

// The host directory a command runs in.
std::string command_directory() {
    const std::string directory = platform::dos::current_host_directory();
    char here[PATH_MAX];
    return !directory.empty() ? directory : ::getcwd(here, sizeof here) ? here : "/";
}

platform::testing::command_way commands_way = platform::testing::command_way::host_when_ready;

// Starts the sandbox host unless one is there or commands go without it.
void prepare_host() {
    if (commands_way != platform::testing::command_way::interpreter_alone) {
        platform::dos::prepare_command_host();
    }
}

// Whether the sandbox host is there to take a command.
bool host_ready() {
    using platform::testing::command_way;
    if (commands_way == command_way::host_always) {
        prepare_host();
    }
    return commands_way != command_way::interpreter_alone &&
           platform::dos::command_host_ready(commands_way == command_way::host_always);
}

// Hands the command to the sandbox host when it is ready: false when it is not.
bool hand_to_host(const char *interpreter, const char *line, int input, int output, int error,
                  int terminal) {
    return host_ready() &&
           platform::dos::send_to_command_host({platform::dos::real_path(absolute(interpreter)),
                                                line,
                                                command_directory(),
                                                {input, output, error},
                                                terminal});
}

// Forgets the command and takes the terminal back.
void end_command(int terminal) {
    const platform::signals_held held;
    command_group = 0;
    command_terminal = -1;
    give_terminal(terminal, ::getpgrp());
}

// Runs the interpreter, through the sandbox host or started here, and waits for it: its
// exit status, or -1 when it cannot start. The host is started while the first command
// runs.
int spawn_and_wait(const char *interpreter, const char *line) {
    const int terminal = owned_terminal();
    int status = -1;
    if (hand_to_host(interpreter, line, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, terminal)) {
        status = wait_in_host(terminal);
    } else if (const pid_t command = start_command(interpreter, line, terminal); command > 0) {
        prepare_host();
        status = wait_for(command, terminal);
    }
    end_command(terminal);
    if (terminal >= 0) {
        ::close(terminal);
    }
    return status;
}

// Starts the interpreter with its standard output on `output` and nothing else of the
// program's: standard input and error /dev/null, no terminal; the child's number or -1.
pid_t start_quiet_command(const char *interpreter, const char *line, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string directory = platform::dos::current_host_directory();
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char switch_c[] = "/c";
    std::string program = absolute(interpreter);
    std::string command(line);
    char *argv[] = {program.data(), switch_c, command.data(), nullptr};
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

// Hands every line read from `input` to `take`, the last one also without a line feed.
void take_lines(int input, dos_line_taker take, void *context) {
    std::string pending;
    char chunk[4096];
    while (true) {
        const ssize_t got = ::read(input, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        pending.append(chunk, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            take(pending.substr(0, end).c_str(), context);
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty()) {
        take(pending.c_str(), context);
    }
}

int exit_status_of(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The user hears once what the commands' sandbox lacks here. The kernel is asked (a forked
// probe of the namespaces) only when the program ends, so that the first command, often
// one the interpreter runs itself, does not wait for it.
void note_missing_protection() {
    static bool told = false;
    if (!told) {
        told = true;
        platform::dos::say_at_exit_made_then(platform::dos::missing_command_protection);
    }
}

} // namespace

namespace platform {

void testing::send_commands(command_way way) {
    commands_way = way;
}

void end_running_command() noexcept {
    const pid_t group = command_group;
    if (group <= 0) {
        return;
    }
    command_group = 0;
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT); // a suspended command must wake to end
    for (long waited = 0; waited < grace_ms && !has_ended(group); waited += grace_step_ms) {
        sleep_ms(grace_step_ms);
    }
    ::kill(-group, SIGKILL); // whatever is left of the group
    give_terminal(command_terminal, ::getpgrp());
}

} // namespace platform

extern "C" {

int dos_run_command(const char *line) {
    platform::check_settings(); // the drives mapped, COMSPEC set as at boot
    const char *interpreter = std::getenv("COMSPEC");
    if (!line || !interpreter || interpreter[0] == '\0' ||
        std::strlen(line) > longest_command_line) {
        return -1;
    }
    note_missing_protection();
    // Not shown first: the front end paints only when the program waits for a key or the
    // clock, or ends, so a run of commands costs the terminal nothing between them.
    // A signal that ends the program now ends the command with it.
    platform::set_abort_cleanup(platform::remove_abort_files);
    platform::front_end &front = platform::active_front_end();
    front.hand_over();
    std::fflush(nullptr); // what the program wrote comes before what the child writes
    platform::dos::settle_streams();
    int status = 0;
    {
        const interrupt_keys_ignored quiet;
        status = spawn_and_wait(interpreter, line);
    }
    front.take_back();
    return status;
}

int dos_command_lines(const char *line, dos_line_taker take, void *context) {
    const char *interpreter = std::getenv("COMSPEC");
    if (!line || !take || !interpreter || interpreter[0] == '\0' ||
        std::strlen(line) > longest_command_line) {
        return -1;
    }
    note_missing_protection();
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return -1;
    }
    std::fflush(nullptr);
    platform::dos::settle_streams();
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool hosted =
        nothing >= 0 && hand_to_host(interpreter, line, nothing, output[1], nothing, -1);
    const pid_t child = hosted ? 0 : start_quiet_command(interpreter, line, output[1]);
    if (child > 0) {
        prepare_host();
    }
    ::close(output[1]);
    if (nothing >= 0) {
        ::close(nothing);
    }
    if (hosted || child > 0) {
        take_lines(output[0], take, context);
    }
    ::close(output[0]);
    if (hosted) {
        const int status = wait_in_host(-1);
        end_command(-1);
        return status;
    }
    return child > 0 ? exit_status_of(child) : -1;
}

} // extern "C"
