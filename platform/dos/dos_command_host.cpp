// The sandbox host: the commands' sandbox, made once for all the commands of a program's run.
//
// Making the sandbox costs a few milliseconds (namespaces, a root of a dozen mounts,
// Landlock, the filter), several times what starting a small command costs, so the
// library does not make one for every command. At its first command it starts the host, a
// process of its own in a process group of its own (the terminal's keys never reach it),
// which makes the sandbox around itself, in the background, and then starts each command
// it is sent inside it: the interpreter named by COMSPEC with the command line, in the
// directory, with the environment and the standard streams the program sends, marked (see
// inside_sandbox_setting) so that it runs its program in place. The sandbox is the one the
// interpreter makes on its own (dos_sandbox.cpp), but for the programs it may run: every
// directory on PATH is there, read-only, as the one program the interpreter found is in
// its own.
//
// The command's first process tells the program it has started, and the kernel tells the
// program its number as the program sees it: the program hands it the terminal, continues
// it after a stop and ends it as it ends a command it started itself. The host reports the
// command's stops and its end; then it ends whatever the command left behind: in its PID
// namespace, whose first process it is, everything else; where there are no namespaces,
// what came to it as the subreaper.
//
// The host ends when the program closes its end of the channel, as the program ends and
// then waits for it, or when the program ends otherwise (the parent-death signal covers a
// SIGKILL); everything in its namespace ends with it. One made for
// other drives, another COMSPEC or PATH is replaced; until a host is ready, and where none
// can be made, the program starts the interpreter itself.
#include "platform/dos/dos_command_host.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sandbox.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace platform::dos;

// The host's notice that its sandbox is made.
constexpr char ready_notice = 'R';
// The largest command the host takes: the line, the directory and the environment.
constexpr size_t largest_request = 256 * 1024;
// The descriptors a command is sent: three streams and the terminal.
constexpr size_t most_descriptors = 4;

struct wire_notice {
    char kind;
    int32_t value;
};

void notify(int channel, char kind, int value) {
    wire_notice notice{}; // its padding zeroed too: every byte sent is set
    notice.kind = kind;
    notice.value = value;
    [[maybe_unused]] const ssize_t sent = ::send(channel, &notice, sizeof notice, MSG_NOSIGNAL);
}

// A message of the one buffer `data`, with `control_length` bytes of control data at
// `control` (room for what comes, or what goes).
msghdr message_of(iovec &data, char *control, size_t control_length) {
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = control_length;
    return message;
}

// The next message on `channel`, a signal's interruption gone through: its size, 0 at the
// end, -1 on a failure.
ssize_t receive_message(int channel, msghdr &message, int flags) {
    ssize_t got = 0;
    while ((got = ::recvmsg(channel, &message, flags)) < 0 && errno == EINTR) {
    }
    return got;
}

// --- The host's side ---

// The host's sandbox: with namespaces, the host made it around itself; without, it puts
// each command under Landlock and the filter, staying free itself to read /proc for what a
// command leaves behind.
struct sandbox {
    bool in_namespace;
    std::vector<std::string> readable;
};

// A command as the host received it.
struct request {
    std::vector<std::string> fields; // interpreter, line, directory, then the environment
    std::vector<int> descriptors;    // the streams, then the terminal when there is one
};

void close_all(const std::vector<int> &descriptors) {
    for (const int fd : descriptors) {
        ::close(fd);
    }
}

// The next command; false when the program has closed its end.
bool receive(int channel, request &received, std::vector<char> &buffer) {
    iovec data{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(most_descriptors * sizeof(int))];
    msghdr message = message_of(data, control, sizeof control);
    const ssize_t got = receive_message(channel, message, MSG_CMSG_CLOEXEC);
    if (got <= 0) {
        return false;
    }
    received = {};
    for (cmsghdr *part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS) {
            const size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const int *fds = reinterpret_cast<const int *>(CMSG_DATA(part));
            received.descriptors.assign(fds, fds + count);
        }
    }
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0) {
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const size_t end = std::strlen(buffer.data() + at); // the program ends each with \0
            received.fields.emplace_back(buffer.data() + at, end);
            at += end + 1;
        }
    }
    return true;
}

bool well_formed(const request &received) {
    return received.fields.size() >= 3 && received.descriptors.size() >= 3 &&
           received.descriptors.size() <= most_descriptors;
}

// Makes the command's group the terminal's foreground. SIGTTOU is held, as a process
// outside the foreground may do this only then.
void take_terminal(int terminal) {
    sigset_t stop_on_output;
    sigset_t saved;
    sigemptyset(&stop_on_output);
    sigaddset(&stop_on_output, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &stop_on_output, &saved);
    ::tcsetpgrp(terminal, ::getpid());
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// The interpreter's arguments and environment for a command, made before its process is
// started: with namespaces, that process shares the host's memory until it runs the
// interpreter, and may only make system calls.
class launch {
  public:
    explicit launch(const request &received)
        : interpreter_(received.fields[0]), line_(received.fields[1]),
          environment_(received.fields.begin() + 3, received.fields.end()) {
        environment_.push_back(std::string(inside_sandbox_setting) + "=1");
        for (std::string &setting : environment_) {
            envp_.push_back(setting.data());
        }
        envp_.push_back(nullptr);
        argv_ = {interpreter_.data(), switch_c_, line_.data(), nullptr};
    }
    launch(const launch &) = delete;
    launch &operator=(const launch &) = delete;

    void exec() const { ::execve(interpreter_.c_str(), argv_.data(), envp_.data()); }

  private:
    std::string interpreter_;
    std::string line_;
    char switch_c_[3] = "/c";
    std::vector<std::string> environment_;
    std::vector<char *> envp_;
    std::vector<char *> argv_;
};

// The command's first process: its own process group, the terminal, its streams, then the
// interpreter. Without namespaces it confines itself first, which needs memory of its own.
[[noreturn]] void start_command(int channel, const request &received, const launch &plan,
                                const sandbox &kept) {
    ::setpgid(0, 0);
    if (received.descriptors.size() > 3) {
        take_terminal(received.descriptors[3]);
    }
    notify(channel, command_notice::started, 0);
    for (int stream = 0; stream < 3; ++stream) {
        ::dup2(received.descriptors[stream], stream);
    }
    close_all(received.descriptors);
    // Confined after its streams are in place: they tell Landlock the terminal.
    if (!kept.in_namespace) {
        if (!confine(kept.readable, true)) {
            notify(channel, command_notice::not_started, EPERM);
            ::_exit(command_not_started);
        }
        drop_capabilities();
    }
    default_command_signals();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::chdir(received.fields[2].c_str()) == 0) {
        plan.exec();
    }
    notify(channel, command_notice::not_started, errno);
    ::_exit(command_not_started);
}

// Ends everything the command left behind: in the host's own PID namespace, every process
// but the host; elsewhere, what came to the host as the subreaper.
void end_what_is_left(bool in_namespace) {
    if (!in_namespace) {
        end_leftovers();
        return;
    }
    ::kill(-1, SIGKILL);
    while (::waitpid(-1, nullptr, __WALL) > 0 || errno == EINTR) {
    }
}

// Runs one command: its stops and its end told to the program.
void run(int channel, const request &received, const sandbox &kept) {
    if (!well_formed(received)) {
        close_all(received.descriptors);
        notify(channel, command_notice::not_started, EINVAL);
        notify(channel, command_notice::ended, command_not_started);
        return;
    }
    const launch plan(received);
    // With namespaces nothing copies the host's memory: the process only makes system calls
    // before it runs the interpreter.
    const pid_t command = kept.in_namespace ? ::vfork() : ::fork();
    if (command == 0) {
        start_command(channel, received, plan, kept);
    }
    close_all(received.descriptors);
    int status = command_not_started << 8;
    while (command > 0) {
        const pid_t changed = ::waitpid(-1, &status, WUNTRACED | __WALL);
        if (changed < 0 && errno == EINTR) {
            continue;
        }
        if (changed < 0) {
            break;
        }
        if (changed == command && WIFSTOPPED(status)) {
            notify(channel, command_notice::stopped, WSTOPSIG(status));
        } else if (changed == command) {
            break;
        }
    }
    end_what_is_left(kept.in_namespace);
    notify(channel, command_notice::ended, status_code(status));
}

// No descriptor of the program's but the channel and the standard streams (which tell the
// sandbox the terminal): the channel, moved above the streams.
int keep_only(int channel) {
    const int kept = ::fcntl(channel, F_DUPFD_CLOEXEC, 3);
    if (kept > 3) {
        ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
    }
    ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
    return kept;
}

// The standard streams on /dev/null: the host holds none of the program's, so that a pipe
// the program reads ends when its commands end.
void quiet_streams() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int stream = 0; stream < 3; ++stream) {
        ::dup2(null, stream);
    }
    ::close(null);
}

// The host in its sandbox: made, then serving the program until it closes its end.
[[noreturn]] void serve(int channel, const std::vector<std::string> &programs, bool in_namespace) {
    const sandbox kept{in_namespace, readable_paths(programs)};
    if (in_namespace && (!build_sandbox_root(kept.readable) || !confine(kept.readable, false))) {
        ::_exit(command_not_started);
    }
    if (in_namespace) {
        drop_capabilities();
    }
    quiet_streams();
    notify(channel, ready_notice, 0);
    std::vector<char> buffer(largest_request);
    for (request received; receive(channel, received, buffer);) {
        run(channel, received, kept);
    }
    ::_exit(0);
}

// The host's process, forked from the program: with namespaces, it enters them and its
// child, the first process of the new PID namespace, serves; without, it serves itself, as
// the subreaper of the commands.
[[noreturn]] void be_host(pid_t program, int channel, const std::vector<std::string> &programs,
                          bool with_namespaces) {
    if (!end_with_parent(program) || ::setpgid(0, 0) != 0) {
        ::_exit(command_not_started);
    }
    channel = keep_only(channel);
    if (!with_namespaces) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        serve(channel, programs, false);
    }
    if (!enter_namespaces()) {
        ::_exit(command_not_started);
    }
    const pid_t first = ::fork();
    if (first == 0) {
        if (!end_with_channel(channel)) {
            ::_exit(command_not_started);
        }
        serve(channel, programs, true);
    }
    quiet_streams();
    ::close(channel);
    while (first > 0 && ::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

// --- The program's side ---

struct host_process {
    pid_t owner = 0; // the process that started it, the only one that may use it
    pid_t process = 0;
    int channel = -1;
    std::string settings; // what it was made for
    bool ready = false;
    bool namespaces_refused = false;
    bool unavailable = false; // not even without namespaces
};

host_process host;

// The settings a host is made for: COMSPEC, the drives, PATH.
std::string present_settings() {
    const char *interpreter = std::getenv("COMSPEC");
    return std::string(interpreter ? interpreter : "") + '\n' + drive_map_text() + '\n' +
           command_search_path();
}

// The programs a command may run besides the system's: the interpreter and the
// directories on PATH.
std::vector<std::string> runnable_programs() {
    std::vector<std::string> programs;
    if (const char *interpreter = std::getenv("COMSPEC")) {
        programs.emplace_back(interpreter);
    }
    const std::string path = command_search_path();
    for (size_t at = 0; at < path.size();) {
        const size_t end = std::min(path.find(':', at), path.size());
        if (path[at] == '/') {
            programs.push_back(path.substr(at, end - at));
        }
        at = end + 1;
    }
    return programs;
}

void retire_host() {
    if (host.channel < 0) {
        return;
    }
    ::close(host.channel); // the host ends when it reads the end of its channel
    host.channel = -1;
    while (::waitpid(host.process, nullptr, 0) < 0 && errno == EINTR) {
    }
    host.process = 0;
    host.ready = false;
}

// At the program's end the host is ended and waited for, so that no process of the
// program's is left for init to reap (a minimal init need not expect one).
void end_host_at_exit() {
    if (host.owner == ::getpid()) {
        retire_host();
    }
}

void start_host(const std::string &settings) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(pair[0], SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    const std::vector<std::string> programs = runnable_programs();
    const pid_t program = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pair[0]);
        be_host(program, pair[1], programs, !host.namespaces_refused);
    }
    ::close(pair[1]);
    if (child < 0) {
        ::close(pair[0]);
        return;
    }
    [[maybe_unused]] static const bool ended_at_exit = std::atexit(end_host_at_exit) == 0;
    host.owner = program;
    host.process = child;
    host.channel = pair[0];
    host.settings = settings;
    host.ready = false;
}

// Whether the starting host has told it is ready; one that ended without telling could not
// make its sandbox, and where that was for want of namespaces, the next goes without.
void look_for_readiness(bool wait) {
    pollfd ready{host.channel, POLLIN, 0};
    while (::poll(&ready, 1, wait ? -1 : 0) < 0 && errno == EINTR) {
    }
    if (ready.revents == 0) {
        return;
    }
    wire_notice notice{};
    if (::recv(host.channel, &notice, sizeof notice, MSG_DONTWAIT) == sizeof notice &&
        notice.kind == ready_notice) {
        host.ready = true;
        return;
    }
    host.unavailable = host.namespaces_refused;
    host.namespaces_refused = true;
    retire_host();
}

} // namespace

namespace platform::dos {

void prepare_command_host() {
    if (host.channel < 0 && !host.unavailable) {
        start_host(present_settings());
    }
}

bool command_host_ready(bool wait) {
    if (host.channel >= 0 && host.owner != ::getpid()) {
        ::close(host.channel); // a forked copy of the program starts a host of its own
        host = {};
    }
    if (host.channel >= 0 && host.settings != present_settings()) {
        retire_host();
    }
    if (host.channel >= 0 && !host.ready) {
        look_for_readiness(wait);
    }
    if (wait && host.channel < 0 && !host.unavailable) {
        prepare_command_host(); // the one that could not make its sandbox goes without namespaces
        return command_host_ready(true);
    }
    return host.ready;
}

bool send_to_command_host(const hosted_command &command) {
    std::string message;
    for (const std::string &field : {command.interpreter, command.line, command.directory}) {
        message.append(field).push_back('\0');
    }
    for (char **setting = environ; *setting; ++setting) {
        message.append(*setting).push_back('\0');
    }
    std::vector<int> descriptors(command.streams, command.streams + 3);
    if (command.terminal >= 0) {
        descriptors.push_back(command.terminal);
    }
    iovec data{message.data(), message.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(most_descriptors * sizeof(int))] = {};
    msghdr sent = message_of(data, control, CMSG_SPACE(descriptors.size() * sizeof(int)));
    cmsghdr *part = CMSG_FIRSTHDR(&sent);
    part->cmsg_level = SOL_SOCKET;
    part->cmsg_type = SCM_RIGHTS;
    part->cmsg_len = CMSG_LEN(descriptors.size() * sizeof(int));
    std::memcpy(CMSG_DATA(part), descriptors.data(), descriptors.size() * sizeof(int));
    ssize_t written = 0;
    while ((written = ::sendmsg(host.channel, &sent, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (written != static_cast<ssize_t>(message.size())) {
        retire_host();
        return false;
    }
    return true;
}

command_notice next_command_notice() {
    wire_notice notice{};
    iovec data{&notice, sizeof notice};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message = message_of(data, control, sizeof control);
    if (host.channel < 0 || receive_message(host.channel, message, 0) != sizeof notice) {
        retire_host();
        return {command_notice::lost, 0};
    }
    const cmsghdr *part = CMSG_FIRSTHDR(&message);
    if (notice.kind == command_notice::started && part && part->cmsg_type == SCM_CREDENTIALS) {
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(part), sizeof sender);
        notice.value = sender.pid; // the command's number as this program sees it
    }
    return {static_cast<command_notice::kind_t>(notice.kind), notice.value};
}

} // namespace platform::dos
