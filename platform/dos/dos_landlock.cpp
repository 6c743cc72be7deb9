// Landlock (the kernel's sandbox for unprivileged processes) keeps the command and whatever
// it starts to the drives: there it may do anything; beside them it may read and run the
// system's programs and libraries and the program itself, read and write /dev/null,
// /dev/zero, /dev/urandom and the terminal, and nothing else. It may neither bind nor
// connect a TCP socket, nor signal or reach an abstract Unix socket of a process outside
// its sandbox. The ruleset handles every right the running kernel's Landlock knows, so a
// newer kernel keeps more. Landlock does not cover modes, owners, times and extended
// attributes: the sandbox's mount namespace, or its system-call filter, keeps those.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"

#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool pretending_no_landlock = false;

// The rights by the ABI that brought them; Debian's kernel headers may be older than the
// kernel, so the newer ones are spelled out here.
constexpr uint64_t refer_right = 1ULL << 13;     // 2
constexpr uint64_t truncate_right = 1ULL << 14;  // 3
constexpr uint64_t ioctl_dev_right = 1ULL << 15; // 5
constexpr uint64_t bind_tcp = 1ULL << 0;         // 4
constexpr uint64_t connect_tcp = 1ULL << 1;
constexpr uint64_t abstract_socket_scope = 1ULL << 0; // 6
constexpr uint64_t signal_scope = 1ULL << 1;

constexpr uint64_t reading_rights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
// The rights a rule on a file (not a directory) may carry.
constexpr uint64_t file_rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                 LANDLOCK_ACCESS_FS_READ_FILE | truncate_right | ioctl_dev_right;
constexpr uint64_t device_rights =
    LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE | truncate_right;

// The ruleset's attributes as the newest ABI has them; the kernel reads as much as its
// ABI knows.
struct ruleset_attributes {
    uint64_t handled_access_fs;
    uint64_t handled_access_net;
    uint64_t scoped;
};

// The kernel's Landlock ABI version; 0 when it has none (or it is switched off).
int landlock_abi() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

// Every file-system right the kernel's ABI knows.
uint64_t file_system_rights(int abi) {
    uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // those of the first ABI
    if (abi >= 2) {
        rights |= refer_right;
    }
    if (abi >= 3) {
        rights |= truncate_right;
    }
    if (abi >= 5) {
        rights |= ioctl_dev_right;
    }
    return rights;
}

ruleset_attributes handled(int abi) {
    ruleset_attributes attributes{};
    attributes.handled_access_fs = file_system_rights(abi);
    attributes.handled_access_net = abi >= 4 ? bind_tcp | connect_tcp : 0;
    attributes.scoped = abi >= 6 ? abstract_socket_scope | signal_scope : 0;
    return attributes;
}

size_t attributes_size(int abi) {
    return abi >= 6   ? sizeof(ruleset_attributes)
           : abi >= 4 ? offsetof(ruleset_attributes, scoped)
                      : offsetof(ruleset_attributes, handled_access_net);
}

// Allows `rights` (those the ruleset handles) beneath `path`, or on it for a file; a path
// that cannot be opened allows nothing.
void allow(int ruleset, const std::string &path, uint64_t rights, int abi) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    ::fstat(fd, &status);
    landlock_path_beneath_attr rule{};
    rule.allowed_access =
        rights & file_system_rights(abi) & (S_ISDIR(status.st_mode) ? ~0ULL : file_rights);
    rule.parent_fd = fd;
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
}

} // namespace

namespace platform::dos {

std::vector<std::string> terminal_devices() {
    std::vector<std::string> devices{"/dev/tty"};
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (const char *name = ::ttyname(fd)) {
            devices.emplace_back(name);
        }
    }
    return devices;
}

bool confine_to_drives(const std::vector<std::string> &readable) {
    const int abi = landlock_abi();
    if (abi == 0) {
        return false;
    }
    const ruleset_attributes attributes = handled(abi);
    const int ruleset = static_cast<int>(
        ::syscall(SYS_landlock_create_ruleset, &attributes, attributes_size(abi), 0));
    if (ruleset < 0) {
        return false;
    }
    for (int drive = 0; drive < 26; ++drive) {
        if (const std::string root = drive_root(drive); !root.empty()) {
            allow(ruleset, root, ~0ULL, abi);
        }
    }
    for (const std::string &path : readable) {
        allow(ruleset, path, reading_rights, abi);
    }
    for (const char *device : {"/dev/null", "/dev/zero", "/dev/urandom"}) {
        allow(ruleset, device, device_rights, abi);
    }
    for (const std::string &device : terminal_devices()) {
        allow(ruleset, device, device_rights | ioctl_dev_right, abi);
    }
    const bool confined = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return confined;
}

} // namespace platform::dos

namespace platform::testing {

void pretend_no_landlock(bool pretend) {
    pretending_no_landlock = pretend;
}

} // namespace platform::testing

extern "C" int dos_commands_confined(void) {
    return !pretending_no_landlock && landlock_abi() > 0;
}
