// Host files opened beneath their drive's root, so that no link put in place between the
// resolution of a DOS path and its use leads the open out of the drive.
//
// A resolved path names its directory by its real path, so the way from the drive's root
// to it holds no link: the open starts at a descriptor of the root and refuses every link
// on the way (openat2 with RESOLVE_BENEATH, RESOLVE_NO_SYMLINKS and RESOLVE_NO_MAGICLINKS).
// A link that a racing process puts on the way makes the open fail instead of being
// followed. A last name that is a link DOS may follow (one that stays on the drive) is
// opened by the real path of what it names, under the same rule. Where the kernel has no
// openat2, the same walk is done directory by directory with O_NOFOLLOW. Each drive's root
// is opened once, as the descriptor the opens start at.
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_name_index.h"
#include "platform/dos/dos_testing.h"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace platform::dos {

namespace {

bool kernel_lacks_openat2 = false; // as a test pretends

constexpr uint64_t no_way_out = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

// The part of `path` below the drive's root, "." for the root itself.
std::optional<std::string> relative_to_root(int drive, const std::string &path) {
    const std::string root = drive_root(drive);
    const std::optional<std::string> relative = root.empty() ? std::nullopt : below(root, path);
    if (relative && relative->empty()) {
        return std::string(".");
    }
    return relative;
}

// The drives' roots, each opened once when the drives are mapped (again for a drive
// mapped later), so that an open beneath one costs no open of the root itself. Shared with
// the resolutions that name a file in the root by it: a root opened afresh meanwhile closes
// the old descriptor only after them.
struct root_descriptor {
    std::string root;
    std::shared_ptr<const held_descriptor> fd;
};
std::array<root_descriptor, 26> root_descriptors;

// A root opened afresh may be another directory: what was held beneath the old one goes.
void hold_root(root_descriptor &held, const std::string &root) {
    forget_held_directories();
    held.root = root;
    const int fd = root.empty() ? -1 : ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    held.fd = fd < 0 ? nullptr : std::make_shared<const held_descriptor>(fd);
}

} // namespace

std::shared_ptr<const held_descriptor> root_descriptor_of(int drive) {
    if (drive < 0 || drive >= static_cast<int>(root_descriptors.size())) {
        errno = ENOENT;
        return nullptr;
    }
    root_descriptor &held = root_descriptors[static_cast<size_t>(drive)];
    const std::string root = drive_root(drive);
    if (!held.fd || held.root != root) {
        hold_root(held, root);
    }
    return held.fd;
}

namespace {

int open_root(int drive) {
    const std::shared_ptr<const held_descriptor> root = root_descriptor_of(drive);
    return root ? root->fd : -1;
}

int openat2_beneath(int root, const std::string &relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = no_way_out;
    return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
}

// The walk without openat2: each directory opened from the one before, none a link.
int walk_without_links(int root, const std::string &relative, int flags, mode_t mode) {
    int directory = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    size_t at = 0;
    while (directory >= 0) {
        const size_t slash = relative.find('/', at);
        const std::string name = relative.substr(at, slash - at);
        if (name == "..") {
            ::close(directory);
            errno = EXDEV;
            return -1;
        }
        if (slash == std::string::npos) {
            const int fd = ::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
            const int error = errno;
            ::close(directory);
            errno = error;
            return fd;
        }
        const int next =
            ::openat(directory, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(directory);
        errno = error;
        directory = next;
        at = slash + 1;
    }
    return -1;
}

} // namespace

int open_beneath(int drive, const std::string &path, int flags, mode_t mode) {
    const std::optional<std::string> relative = relative_to_root(drive, path);
    if (!relative) {
        errno = EXDEV;
        return -1;
    }
    const int root = open_root(drive);
    if (root < 0) {
        return -1;
    }
    const int fd = kernel_lacks_openat2 ? -1 : openat2_beneath(root, *relative, flags, mode);
    // A kernel without openat2 says ENOSYS; a container's system-call filter may say EPERM
    // instead. The walk then does the same, and gives a true EPERM (an immutable file) again.
    if (kernel_lacks_openat2 || (fd < 0 && (errno == ENOSYS || errno == EPERM))) {
        return walk_without_links(root, *relative, flags, mode);
    }
    return fd;
}

int open_by_kernel(int drive, const std::string &relative, int flags) {
    const int root = kernel_lacks_openat2 ? -1 : open_root(drive);
    if (root < 0) {
        errno = ENOSYS;
        return -1;
    }
    return openat2_beneath(root, relative, flags, 0);
}

void hold_drive_roots(const std::array<std::string, 26> &roots) {
    for (size_t drive = 0; drive < roots.size(); ++drive) {
        hold_root(root_descriptors[drive], roots[drive]);
    }
}

int open_resolved(const host_path &file, int flags, mode_t mode) {
    struct stat info {};
    if (!file.real && ::lstat(file.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return open_beneath(file.drive, real_path(file.path), flags, mode);
    }
    return open_beneath(file.drive, file.path, flags, mode);
}

int open_directory_of(const host_path &file) {
    const size_t slash = file.path.rfind('/');
    const std::string directory = slash == 0 ? std::string("/") : file.path.substr(0, slash);
    return open_beneath(file.drive, directory, O_PATH | O_DIRECTORY);
}

held_descriptor::~held_descriptor() {
    ::close(fd);
}

directory_of::directory_of(const host_path &file)
    : fd_(file.directory ? file.directory->fd : open_directory_of(file)), owned_(!file.directory) {}

directory_of::~directory_of() {
    if (owned_ && fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace platform::dos

namespace platform::testing {

void walk_without_openat2(bool walk) {
    dos::kernel_lacks_openat2 = walk;
    dos::forget_held_directories(); // opened by the kernel's resolution
}

void reopen_drive_roots() {
    for (dos::root_descriptor &held : dos::root_descriptors) {
        dos::hold_root(held, held.root);
    }
}

} // namespace platform::testing
