// The sandbox the kernel keeps around every program the command interpreter starts.
//
// The interpreter stays as the command's keeper. It moves into new user, mount, PID,
// network, IPC and UTS namespaces and starts the namespace's first process, which builds a
// root of its own: an empty read-only file system on which only the mapped drives
// (read-write), the system's program and library directories and the program itself
// (read-only), /dev/null, /dev/zero, /dev/urandom and the terminal are mounted, each at its
// host path. A link, whoever puts it on a drive, can lead nowhere else: nothing else is
// there. That first process then puts itself under Landlock and a system-call filter (no
// TIOCSTI, no TIOCLINUX), drops every capability and starts the command. When the command
// ends, the first process ends, and the kernel ends everything left in the namespace; when
// the keeper or the program above it ends, however it ends, a parent-death signal ends the
// next one down.
//
// Where the kernel refuses the namespaces (unprivileged user namespaces switched off, a
// container's system-call filter), the keeper starts the command under Landlock alone,
// with a filter under which changing modes, owners, times and extended attributes by path
// does nothing (Landlock does not cover them) and which refuses Unix sockets; it is the subreaper
// of whatever the command leaves behind and ends it with the command.
//
// The command keeps the terminal as its foreground job: the keeper, its process group's
// other member, ignores the stop signals itself and stops only as the command stops, so
// that the program that waits for it sees a stopped child and goes on when it does.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/pc/quoted_text.h"

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/mount.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::dos::drive_root;
using platform::dos::lies_inside;

constexpr int sandbox_namespaces =
    CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS;

// What the first process tells the keeper: the sandbox is built, or the command stopped.
constexpr char built_notice = 'R';
constexpr char stopped_notice = 'S';

// The status of a command that could not be started, as a shell has it.
constexpr int not_started = 127;

// Where the new root is put together before it becomes the root.
constexpr const char *building_place = "/tmp";

const char *const read_only_paths[] = {
    "/usr",
    "/bin",
    "/sbin",
    "/lib",
    "/lib32",
    "/lib64",
    "/libx32",
    "/etc/ld.so.cache", // the C library finds the libraries by it
    "/etc/localtime",   // and tells local time by it (unzip sets the members' times)
};
const char *const device_paths[] = {"/dev/null", "/dev/zero", "/dev/urandom"};

enum class mount_kind { read_only, read_write, device };

struct planned_mount {
    std::string path;
    mount_kind kind;
};

bool lies_in_any(const std::vector<std::string> &directories, const std::string &path) {
    return std::any_of(directories.begin(), directories.end(), [&](const std::string &directory) {
        return directory == path || lies_inside(directory, path);
    });
}

std::vector<std::string> drive_roots() {
    std::vector<std::string> roots;
    for (int drive = 0; drive < 26; ++drive) {
        if (std::string root = drive_root(drive); !root.empty()) {
            roots.push_back(std::move(root));
        }
    }
    return roots;
}

// The host paths a command may read and run beside the drives: the system's, and the
// program itself when it lies on neither.
std::vector<std::string> readable_paths(const std::string &program) {
    std::vector<std::string> readable;
    for (const char *path : read_only_paths) {
        if (::access(path, F_OK) == 0) {
            readable.emplace_back(path);
        }
    }
    const std::string real = platform::dos::real_path(program);
    std::vector<std::string> real_system;
    for (const std::string &path : readable) {
        real_system.push_back(platform::dos::real_path(path));
    }
    if (!real.empty() && !lies_in_any(real_system, real) && !lies_in_any(drive_roots(), real)) {
        readable.push_back(real);
    }
    return readable;
}

// Every mount of the new root, parents before what lies in them.
std::vector<planned_mount> mount_plan(const std::vector<std::string> &readable) {
    std::vector<planned_mount> plan;
    for (const std::string &path : readable) {
        plan.push_back({path, mount_kind::read_only});
    }
    for (const std::string &root : drive_roots()) {
        plan.push_back({root, mount_kind::read_write});
    }
    for (const std::string &device : platform::dos::terminal_devices()) {
        plan.push_back({device, mount_kind::device});
    }
    for (const char *device : device_paths) {
        plan.push_back({device, mount_kind::device});
    }
    std::sort(plan.begin(), plan.end(),
              [](const planned_mount &a, const planned_mount &b) { return a.path < b.path; });
    plan.erase(std::unique(
                   plan.begin(), plan.end(),
                   [](const planned_mount &a, const planned_mount &b) { return a.path == b.path; }),
               plan.end());
    return plan;
}

bool write_file(const char *path, const std::string &text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// The user and group keep their numbers inside, so that the drives' files stay theirs.
bool map_ids(uid_t user, gid_t group) {
    return write_file("/proc/self/setgroups", "deny") &&
           write_file("/proc/self/uid_map",
                      std::to_string(user) + " " + std::to_string(user) + " 1\n") &&
           write_file("/proc/self/gid_map",
                      std::to_string(group) + " " + std::to_string(group) + " 1\n");
}

// The new namespaces for this process (the PID namespace for its children).
bool enter_namespaces() {
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    return ::unshare(sandbox_namespaces) == 0 && map_ids(user, group);
}

// A copy of the mount tree at `path`, with `attributes` set; -1 when it cannot be had.
int cloned_tree(const std::string &path, uint64_t attributes) {
    const int tree = static_cast<int>(::syscall(
        SYS_open_tree, AT_FDCWD, path.c_str(), OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE));
    if (tree < 0) {
        return -1;
    }
    mount_attr set{};
    set.attr_set = attributes;
    if (::syscall(SYS_mount_setattr, tree, "", AT_EMPTY_PATH | AT_RECURSIVE, &set, sizeof set) !=
        0) {
        ::close(tree);
        return -1;
    }
    return tree;
}

uint64_t attributes_of(mount_kind kind) {
    switch (kind) {
    case mount_kind::read_only:
        return MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV;
    case mount_kind::read_write:
        return MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV;
    default:
        return MOUNT_ATTR_NOSUID | MOUNT_ATTR_NOEXEC;
    }
}

// The directories down to `path` in the new root, and `path` itself: a directory, or an
// empty file to mount a file on.
bool make_mount_point(const std::string &path, bool directory) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (directory) {
        return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST || errno == EROFS; // a file of a mount already there
}

struct prepared_mount {
    std::string path;
    int tree;            // -1 for a link
    std::string link_to; // a system directory that is a link on the host (/bin -> usr/bin)
    bool directory;
};

// Takes copies of everything the root will hold while the host's tree is still in view.
bool prepare(const std::vector<planned_mount> &plan, std::vector<prepared_mount> &prepared) {
    for (const planned_mount &planned : plan) {
        struct stat status {};
        if (::lstat(planned.path.c_str(), &status) != 0) {
            continue; // gone meanwhile: nothing to show
        }
        if (S_ISLNK(status.st_mode) && planned.kind == mount_kind::read_only) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(planned.path.c_str(), target, sizeof target - 1);
            if (length > 0) {
                prepared.push_back({planned.path, -1, std::string(target, length), false});
            }
            continue;
        }
        const int tree = cloned_tree(planned.path, attributes_of(planned.kind));
        if (tree < 0) {
            return false;
        }
        struct stat followed {};
        ::stat(planned.path.c_str(), &followed);
        prepared.push_back({planned.path, tree, {}, S_ISDIR(followed.st_mode)});
    }
    return true;
}

bool attach(const prepared_mount &mount) {
    const std::string target = building_place + mount.path;
    if (mount.tree < 0) {
        make_mount_point(target.substr(0, target.rfind('/')), true);
        return ::symlink(mount.link_to.c_str(), target.c_str()) == 0 || errno == EEXIST;
    }
    const bool attached = make_mount_point(target, mount.directory) &&
                          ::syscall(SYS_move_mount, mount.tree, "", AT_FDCWD, target.c_str(),
                                    MOVE_MOUNT_F_EMPTY_PATH) == 0;
    ::close(mount.tree);
    return attached;
}

// Makes the planned tree this process's root, read-only but for what is mounted on it.
bool build_root(const std::vector<planned_mount> &plan) {
    std::vector<prepared_mount> prepared;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        !prepare(plan, prepared) ||
        ::mount("tmpfs", building_place, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
        return false;
    }
    const int root = ::open(building_place, O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool built = root >= 0;
    for (const prepared_mount &mount : prepared) {
        built = attach(mount) && built;
    }
    mount_attr read_only{};
    read_only.attr_set = MOUNT_ATTR_RDONLY;
    built =
        built &&
        ::syscall(SYS_mount_setattr, root, "", AT_EMPTY_PATH, &read_only, sizeof read_only) == 0 &&
        ::chdir(building_place) == 0 && ::syscall(SYS_pivot_root, ".", ".") == 0 &&
        ::umount2(".", MNT_DETACH) == 0 && ::chdir("/") == 0;
    if (root >= 0) {
        ::close(root);
    }
    return built;
}

// The system-call filter: the terminal takes no typed-in input and no console requests;
// where Landlock stands alone, a change of metadata by path does nothing and no Unix socket
// is made.
class call_filter {
  public:
    explicit call_filter(bool without_namespaces) {
        refuse_foreign_calls();
        refuse_when_argument(__NR_ioctl, 1, TIOCSTI);
        refuse_when_argument(__NR_ioctl, 1, TIOCLINUX);
        if (without_namespaces) {
            ignore_metadata_by_path();
            refuse_when_argument(__NR_socket, 0, AF_UNIX);
        }
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }

    bool install() const {
        sock_fprog filter{};
        filter.len = static_cast<unsigned short>(program_.size());
        filter.filter = const_cast<sock_filter *>(program_.data());
        return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
    }

  private:
    static constexpr uint32_t refusal = SECCOMP_RET_ERRNO | EPERM;
    // A change of metadata by path does nothing and reports success, so that unzip, which
    // fails an archive whose times it cannot set, goes on.
    static constexpr uint32_t nothing_done = SECCOMP_RET_ERRNO | 0;

    static uint32_t argument_low(int index) {
        return static_cast<uint32_t>(offsetof(seccomp_data, args) + index * sizeof(uint64_t));
    }

    void load_number() {
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    }

    // Calls of another architecture's numbering (32-bit calls, x32) would slip past the
    // numbers below.
    void refuse_foreign_calls() {
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_architecture, 1, 0));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
#ifdef __x86_64__
        load_number();
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
#endif
    }

    void answer(long number, uint32_t with) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, with));
    }

    // The call with the low 32 bits of argument `index` equal to `value` (an ioctl's request
    // and a socket's family are 32 bits wide).
    void refuse_when_argument(long number, int index, uint32_t value) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 3));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
    }

    // utimensat with a path; without one (futimens) it changes only a file opened already.
    void ignore_when_path_given(long number, int index) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 5));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index) + 4));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, nothing_done));
    }

    void ignore_metadata_by_path() {
        for (const long number : metadata_by_path) {
            answer(number, nothing_done);
        }
        ignore_when_path_given(__NR_utimensat, 1);
    }

#if defined(__x86_64__)
    static constexpr uint32_t native_architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    static constexpr uint32_t native_architecture = AUDIT_ARCH_AARCH64;
#else
#error "the system-call filter knows no numbering for this architecture"
#endif
    // Numbers newer than Debian's headers: fchmodat2, setxattrat, removexattrat.
    static constexpr long metadata_by_path[] = {
#ifdef __NR_chmod
        __NR_chmod,
        __NR_chown,
        __NR_lchown,
        __NR_utime,
        __NR_utimes,
#endif
        __NR_fchmodat,
        __NR_fchownat,
        __NR_futimesat,
        __NR_setxattr,
        __NR_lsetxattr,
        __NR_removexattr,
        __NR_lremovexattr,
        452,
        463,
        466,
    };

    std::vector<sock_filter> program_;
};

// No capability, in the namespace or its descendants, whatever the command runs.
void drop_capabilities() {
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability) >= 0; ++capability) {
        ::prctl(PR_CAPBSET_DROP, capability);
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
}

// Landlock, no new privileges, the filter: false when the filter cannot be had.
bool confine(const std::vector<std::string> &readable, bool without_namespaces) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    platform::dos::confine_to_drives(readable); // without Landlock, what the rest keeps
    return call_filter(without_namespaces).install();
}

// Ends this process with SIGKILL when its parent `parent` ends; false when it has ended.
bool end_with_parent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

// The same for the namespace's first process, whose parent lies outside its view: the
// keeper is there while the other end of `channel` is open.
bool end_with_keeper(int channel) {
    pollfd hung_up{channel, POLLRDHUP, 0};
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::poll(&hung_up, 1, 0) == 0;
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

int status_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The command itself, in the child: the signals as the keeper got them, its directory.
[[noreturn]] void exec_command(const std::string &program, char *const argv[],
                               const std::string &directory) {
    set_stop_signals(SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    if (::chdir(directory.c_str()) != 0) {
        ::chdir("/");
    }
    ::execv(program.c_str(), argv);
    std::fputs("Bad command or file name\n", stderr);
    ::_exit(not_started);
}

void notify(int channel, char notice, int number) {
    const char message[2] = {notice, static_cast<char>(number)};
    [[maybe_unused]] const ssize_t sent = ::write(channel, message, sizeof message);
}

// The namespace's first process: builds the root, confines itself, runs the command and
// reports its stops; ends with the command's status, and the kernel ends what is left.
[[noreturn]] void first_process(int channel, const std::string &program, char *const argv[],
                                const std::string &directory) {
    const std::vector<std::string> readable = readable_paths(program);
    if (!build_root(mount_plan(readable)) || !confine(readable, false)) {
        ::_exit(not_started); // the keeper falls back, seeing no notice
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
            ::_exit(not_started);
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
        ::_exit(not_started);
    }
    const pid_t first = ::fork();
    if (first == 0) {
        if (!end_with_keeper(channel)) {
            ::_exit(not_started);
        }
        first_process(channel, program, argv, directory);
    }
    ::close(channel);
    int status = 0;
    while (first > 0 && ::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(first > 0 ? status_code(status) : not_started);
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

// The processes that came to this process (a subreaper) from a command that ended.
std::vector<pid_t> children() {
    std::ifstream list("/proc/self/task/" + std::to_string(::gettid()) + "/children");
    std::vector<pid_t> found;
    for (pid_t child = 0; list >> child;) {
        found.push_back(child);
    }
    return found;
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

// The keeper where there are no namespaces: Landlock and the filter on the command, this
// process its subreaper. The command's status.
int keep_landlocked(const std::string &program, char *const argv[], const std::string &directory) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t keeper = ::getpid();
    const pid_t command = ::fork();
    if (command == 0) {
        if (!end_with_parent(keeper) || !confine(readable_paths(program), true)) {
            ::_exit(not_started);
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
    return command > 0 ? status_code(status) : not_started;
}

std::string working_directory() {
    char directory[PATH_MAX];
    return ::getcwd(directory, sizeof directory) ? directory : "/";
}

} // namespace

namespace platform::dos {

int run_sandboxed(const std::string &program, char *const argv[]) {
    if (!end_with_parent(::getppid())) {
        return not_started;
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

bool namespaces_allowed() {
    const pid_t probe = ::fork();
    if (probe == 0) {
        ::_exit(enter_namespaces() && ::mount("tmpfs", building_place, "tmpfs", 0, nullptr) == 0
                    ? 0
                    : 1);
    }
    int status = 1;
    while (probe > 0 && ::waitpid(probe, &status, 0) < 0 && errno == EINTR) {
    }
    return probe > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
