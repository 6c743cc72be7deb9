// The root of the commands' sandbox: an empty read-only file system on which only the
// mapped drives (read-write), the system's program and library directories and the
// programs a command may run (read-only), /dev/null, /dev/zero, /dev/urandom and the
// terminal are mounted, each at its host path, in new user, mount, PID, network, IPC and
// UTS namespaces. A link, whoever puts it on a drive, can lead nowhere else: nothing else
// is there.
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sandbox.h"

#include <linux/mount.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::dos::drive_root;
using platform::dos::lies_inside;

constexpr int sandbox_namespaces =
    CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS;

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

// The namespace's own process list at /proc (see sandbox_shows_processes), mounted while
// the host's is still in view, as the kernel wants.
bool mount_processes() {
    const std::string target = std::string(building_place) + "/proc";
    return make_mount_point(target, true) &&
           ::mount("proc", target.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RDONLY,
                   nullptr) == 0;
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
    if (platform::dos::sandbox_shows_processes) {
        built = mount_processes() && built;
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

} // namespace

namespace platform::dos {

std::vector<std::string> readable_paths(const std::vector<std::string> &programs) {
    std::vector<std::string> readable;
    for (const char *path : read_only_paths) {
        if (::access(path, F_OK) == 0) {
            readable.emplace_back(path);
        }
    }
    std::vector<std::string> real_system;
    for (const std::string &path : readable) {
        real_system.push_back(real_path(path));
    }
    const std::vector<std::string> drives = drive_roots();
    for (const std::string &program : programs) {
        const std::string real = real_path(program);
        if (!real.empty() && !lies_in_any(real_system, real) && !lies_in_any(drives, real) &&
            !lies_in_any(readable, real)) {
            readable.push_back(real);
        }
    }
    return readable;
}

bool enter_namespaces() {
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    return ::unshare(sandbox_namespaces) == 0 && map_ids(user, group);
}

bool build_sandbox_root(const std::vector<std::string> &readable) {
    return build_root(mount_plan(readable));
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
