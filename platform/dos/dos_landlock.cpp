// The kernel keeps commands to the drives: the command interpreter puts the program it runs
// under a Landlock ruleset (the kernel's file-system sandbox for unprivileged processes)
// that lets it write, create, remove, rename, link and truncate only beneath the mapped
// drives, and write /dev/null and the terminal. Reading and running programs stay as they
// are. A link that an archive or a racing process put on a drive changes nothing: the
// kernel judges where a write really lands.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool pretending_no_landlock = false;

// Truncating, from ABI 3 on; Debian's kernel headers may be older than the kernel.
constexpr uint64_t truncate_right = 1ULL << 14;

// The kernel's Landlock ABI version; 0 when it has none (or it is switched off).
int landlock_abi() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

// Every right that changes the file system, as far as the kernel's ABI knows them.
uint64_t writing_rights(int abi) {
    uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                      LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                      LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                      LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) {
        rights |= LANDLOCK_ACCESS_FS_REFER;
    }
    if (abi >= 3) {
        rights |= truncate_right;
    }
    return rights;
}

// The rights a rule on a file (not a directory) may carry.
uint64_t file_writing_rights(int abi) {
    return writing_rights(abi) & (LANDLOCK_ACCESS_FS_WRITE_FILE | truncate_right);
}

// Allows `rights` beneath `path` (or on it, for a file); a path that cannot be opened
// allows nothing.
void allow(int ruleset, const std::string &path, uint64_t rights) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights;
    rule.parent_fd = fd;
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
}

// The terminal the command may open again: /dev/tty and the devices of its standard
// streams.
std::vector<std::string> terminal_devices() {
    std::vector<std::string> devices{"/dev/tty"};
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (const char *name = ::ttyname(fd)) {
            devices.emplace_back(name);
        }
    }
    return devices;
}

} // namespace

namespace platform::dos {

bool confine_writes_to_drives() {
    const int abi = landlock_abi();
    if (abi == 0) {
        return false;
    }
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = writing_rights(abi);
    const int ruleset =
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        return false;
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (const std::string root = drive_root(letter); !root.empty()) {
            allow(ruleset, root, writing_rights(abi));
        }
    }
    allow(ruleset, "/dev/null", file_writing_rights(abi));
    for (const std::string &device : terminal_devices()) {
        allow(ruleset, device, file_writing_rights(abi));
    }
    const bool confined = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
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
