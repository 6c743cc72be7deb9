// Real file systems for tests: a small tmpfs, full or read-only, mounted in a mount namespace
// of the test process's own, so that nobody outside the test sees it. Mounting needs root
// (CI runs as root); elsewhere the helpers say why they could not, and the test skips.
//
//     std::string why;
//     if (!enter_private_mount_namespace(why) || !mount_tmpfs(drive_c.host("RO"), "64k", why))
//         GTEST_SKIP() << why;
#ifndef TESTS_SUPPORT_PRIVATE_MOUNT_H
#define TESTS_SUPPORT_PRIVATE_MOUNT_H

#include <string>

bool enter_private_mount_namespace(std::string &why);
// Mounts a fresh tmpfs of `size` ("64k") on the directory `path`.
bool mount_tmpfs(const std::string &path, const char *size, std::string &why);
// Makes the tmpfs on `path` read-only, as a write-protected disk.
bool remount_read_only(const std::string &path, std::string &why);
void unmount(const std::string &path);

#endif
