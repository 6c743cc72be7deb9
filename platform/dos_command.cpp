// The command interpreter named by COMSPEC.
//
// DOS hands the interpreter the command tail "/c " + line; here the tail is its argv:
// [COMSPEC, "/c", line], the line as one argument, so that the interpreter sees it exactly.
// The child runs in the host directory of the current DOS directory, with the terminal
// handed to it. Like system(), the program ignores Ctrl-C and Ctrl-\ while it waits: the
// keys belong to the child.
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/front_end.h"

#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

constexpr size_t longest_command_line = 123;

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

// Starts the interpreter and waits for it: its exit status, or -1 when it cannot start.
int spawn_and_wait(const char *interpreter, const char *line) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string directory = platform::dos::current_host_directory();
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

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
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status); // ended by a signal: a failure, as a shell reports it
}

} // namespace

extern "C" {

int dos_run_command(const char *line) {
    const char *interpreter = std::getenv("COMSPEC");
    if (!interpreter || interpreter[0] == '\0' || std::strlen(line) > longest_command_line) {
        return -1;
    }
    platform::front_end &front = platform::active_front_end();
    front.show();
    front.hand_over();
    std::fflush(nullptr); // what the program wrote comes before what the child writes
    int status = 0;
    {
        const interrupt_keys_ignored quiet;
        status = spawn_and_wait(interpreter, line);
    }
    front.take_back();
    return status;
}

} // extern "C"
