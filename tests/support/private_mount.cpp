/*
 * Gives the test process a mount table of its own and mounts, remounts and detaches file systems
 * in it. enter_private_mount_namespace has to succeed first, or the mounts would show outside the
 * test. Where a path may lead to another file system afterwards, the drive roots are reopened.
 */
#include "tests/support/private_mount.h"

#include "platform/dos/dos_testing.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <sched.h>

namespace {

bool failed(std::string &why, const char *what) {
    why = std::string(what) + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool enter_private_mount_namespace(std::string &why) {
    // The new namespace starts as a copy that may still share mount events with the old one;
    // MS_PRIVATE with MS_REC cuts that for every mount.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failed(why, "needs permission to mount (root)");
    }
    platform::testing::reopen_drive_roots();
    return true;
}

bool mount_tmpfs(const std::string &path, const char *size, std::string &why) {
    const std::string options = std::string("size=") + size;
    if (::mount("textwin-test", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return failed(why, "cannot mount a tmpfs");
    }
    platform::testing::reopen_drive_roots(); // the tmpfs may lie on a drive's root
    return true;
}

bool remount_read_only(const std::string &path, std::string &why) {
    if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return failed(why, "cannot remount read-only");
    }
    return true;
}

void unmount(const std::string &path) {
    ::umount2(path.c_str(), MNT_DETACH);
    // MNT_DETACH takes the mount out of the tree even while files on it are open.
    platform::testing::reopen_drive_roots();
}
