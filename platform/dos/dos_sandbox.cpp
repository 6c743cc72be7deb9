// The sandbox the kernel keeps around a program the command interpreter starts, where
// no sandbox holds the interpreter already.
//
// The interpreter stays as the command's keeper. It moves into the sandbox's namespaces and
// starts the namespace's first process, which builds the sandbox's root (see
// dos_sandbox_root.cpp), confines itself (dos_sandbox_confine.cpp) and starts the command.
// When the command ends, the first process ends, and the kernel ends everything left in
// the namespace; when the keeper or the program above it ends, however it ends, a
// parent-death signal ends the next one down.
//
// Where the kernel refuses the namespaces (unprivileged user namespaces switched off, a
// container's system-call filter), the keeper starts the command under Landlock alone,
// with a filter under which changing modes, owners, times and extended attributes by path
// does nothing (Landlock does not cover them) and which refuses Unix sockets; it is the
// subreaper of whatever the command leaves behind and ends it with the command.
//
// The command keeps the terminal as its foreground job: the keeper, its process group's
// other member, ignores the stop signals itself and stops only as the command stops, so
// that the program that waits for it sees a stopped child and goes on when it does.
#include "platform/dos/dos_sandbox.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/pc/quoted_text.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform::dos;

// What the first process tells the keeper: the sandbox is built, or the command stopped.
constexpr char built_notice = 'R';
constexpr char stopped_notice = 'S';

// The processes that came to this process (a subreaper) from a command that ended.
std::vector<pid_t> children() {
    std::ifstream list("/proc/self/task/" + std::to_string(::gettid()) + "/children");
    std::vector<pid_t> found;
    for (pid_t child = 0; list >> child;) {
        found.push_back(child);
    }
    return found;
}

const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void set_stop_signals(sighandler_t action) {
    for (const int number : stop_signals) {
        ::signal(number, action);
    }
}

// The keeper stops as the command stopped, so that the program waiting for the keeper
// sees it and continues the group (the command with it) when it goes on.
void stop_as(int number) {
    if (number == SIGSTOP) {
        ::raise(SIGSTOP);
        return;
    }
    ::signal(number, SIG_DFL);
    ::raise(number);
    ::signal(number, SIG_IGN);
}

// The command itself, in the child: the signals as the keeper got them, its directory.
[[noreturn]] void exec_command(const std::string &program, char *const argv[],
                               const std::string &directory) {
    default_command_signals();
    if (::chdir(directory.c_str()) != 0) {
        ::chdir("/");
    }
    ::execv(program.c_str(), argv);
    std::fputs("Bad command or file name\n", stderr);
    ::_exit(command_not_started);
}

void notify(int channel, char notice, int number) {
    const char message[2] = {notice, static_cast<char>(number)};
    [[maybe_unused]] const ssize_t sent = ::write(channel, message, sizeof message);
}

// The namespace's first process: builds the root, confines itself, runs the command and
// reports its stops; ends with the command's status, and the kernel ends what is left.
[[noreturn]] void first_process(int channel, const std::string &program, char *const argv[],
                                const std::string &directory) {
    const std::vector<std::string> readable = readable_paths({program});
    if (!build_sandbox_root(readable) || !confine(readable, false)) {
        ::_exit(command_not_started); // the keeper falls back, seeing no notice
    }
    drop_capabilities();
    const pid_t command = ::fork();
    if (command == 0) {
        ::close(channel);
        exec_command(program, argv, directory);
    }
    notify(channel, built_notice, 0);
    int status = 0;
    while (true) {
        const pid_t ended = ::waitpid(-1, &status, WUNTRACED | __WALL);
        if (ended < 0 && errno != EINTR) {
            ::_exit(command_not_started);
        }
        if (ended == command && WIFSTOPPED(status)) {
            notify(channel, stopped_notice, WSTOPSIG(status));
        } else if (ended == command) {
            ::_exit(status_code(status));
        }
    }
}

// The child of the keeper that moves into the namespaces, so that the keeper, still outside,
// can fall back when they are refused or the root cannot be built. It starts the
// namespace's first process and ends with it.
[[noreturn]] void enter_sandbox(pid_t keeper, int channel, const std::string &program,
                                char *const argv[], const std::string &directory) {
    if (!end_with_parent(keeper) || !enter_namespaces()) {
        ::_exit(command_not_started);
    }
    const pid_t first = ::fork();
    if (first == 0) {
        if (!end_with_channel(channel)) {
            ::_exit(command_not_started);
        }
        first_process(channel, program, argv, directory);
    }
    ::close(channel);
    int status = 0;
    while (first > 0 && ::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(first > 0 ? status_code(status) : command_not_started);
}

// The keeper of a sandbox with namespaces: the command's status, or -1 when there is no
// such sandbox here.
int keep_namespace(const std::string &program, char *const argv[], const std::string &directory) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        return -1;
    }
    const pid_t keeper = ::getpid();
    const pid_t entering = ::fork();
    if (entering == 0) {
        ::close(channel[0]);
        enter_sandbox(keeper, channel[1], program, argv, directory);
    }
    ::close(channel[1]);
    bool built = false;
    char notice[2];
    while (entering > 0) {
        const ssize_t got = ::recv(channel[0], notice, sizeof notice, MSG_WAITALL);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != sizeof notice) {
            break;
        }
        built = built || notice[0] == built_notice;
        if (notice[0] == stopped_notice) {
            stop_as(notice[1]);
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (entering > 0 && ::waitpid(entering, &status, 0) < 0 && errno == EINTR) {
    }
    return built ? status_code(status) : -1;
}

// The keeper where there are no namespaces: Landlock and the filter on the command, this
// process its subreaper. The command's status.
int keep_landlocked(const std::string &program, char *const argv[], const std::string &directory) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t keeper = ::getpid();
    const pid_t command = ::fork();
    if (command == 0) {
        if (!end_with_parent(keeper) || !confine(readable_paths({program}), true)) {
            ::_exit(command_not_started);
        }
        drop_capabilities();
        exec_command(program, argv, directory);
    }
    int status = 0;
    while (command > 0) {
        if (::waitpid(command, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        stop_as(WSTOPSIG(status));
    }
    end_leftovers();
    return command > 0 ? status_code(status) : command_not_started;
}

std::string working_directory() {
    char directory[PATH_MAX];
    return ::getcwd(directory, sizeof directory) ? directory : "/";
}

} // namespace

namespace platform::dos {

const char *const inside_sandbox_setting = "TEXTWIN_IN_SANDBOX";

void default_command_signals() {
    set_stop_signals(SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
}

int status_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void end_leftovers() {
    while (true) {
        for (const pid_t child : children()) {
            ::kill(child, SIGKILL);
        }
        const pid_t reaped = ::waitpid(-1, nullptr, __WALL);
        if (reaped < 0 && errno == ECHILD) {
            return;
        }
    }
}

int run_sandboxed(const std::string &program, char *const argv[]) {
    if (std::getenv(inside_sandbox_setting)) {
        exec_command(program, argv, working_directory()); // the sandbox is there already
    }
    if (!end_with_parent(::getppid())) {
        return command_not_started;
    }
    ::signal(SIGINT, SIG_IGN); // the terminal's keys reach the command, its group's other member
    ::signal(SIGQUIT, SIG_IGN);
    set_stop_signals(SIG_IGN);
    const std::string directory = working_directory();
    if (const int status = keep_namespace(program, argv, directory); status >= 0) {
        return status;
    }
    return keep_landlocked(program, argv, directory);
}

} // namespace platform::dos

namespace {

constexpr const char *drive_warning_setting = "TEXTWIN_DRIVE_WARNING";

std::string home_directory() {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return platform::dos::real_path(home);
    }
    const passwd *user = ::getpwuid(::getuid());
    return user && user->pw_dir ? platform::dos::real_path(user->pw_dir) : std::string();
}

} // namespace

namespace platform::dos {

void warn_of_wide_drives() {
    const char *setting = std::getenv(drive_warning_setting);
    if (setting && std::string(setting) == "off") {
        return;
    }
    const std::string home = home_directory();
    for (int drive = 0; drive < 26; ++drive) {
        const std::string root = drive_root(drive);
        const bool holds_home = !home.empty() && (home == root || lies_inside(root, home));
        if (root == "/" || holds_home) {
            const std::string warning =
                std::string("Warning: drive ") + static_cast<char>('A' + drive) + ": maps to " +
                root + (root == "/" ? ", the whole host" : ", which holds your home directory") +
                ": the commands the programs run may change everything in it. " +
                drive_warning_setting + "=off silences this warning.";
            std::fprintf(stderr, "%s\n", quoted_for_terminal(warning).c_str());
        }
    }
}

std::string missing_command_protection() {
    if (namespaces_allowed()) {
        return {};
    }
    return std::string("The kernel refuses this user the namespaces of the command sandbox, "
                       "so the commands the program runs are kept by ") +
           (dos_commands_confined() ? "Landlock and a system-call filter alone"
                                    : "a system-call filter alone (the kernel has no Landlock "
                                      "either: Linux 5.13 or later with landlock in lsm=)") +
           ": they see the whole host and may read it. Allow unprivileged user namespaces "
           "(sysctl kernel.unprivileged_userns_clone=1, user.max_user_namespaces above 0, "
           "kernel.apparmor_restrict_unprivileged_userns=0, or a container's seccomp profile "
           "that lets unshare through) for the whole sandbox.";
}

} // namespace platform::dos