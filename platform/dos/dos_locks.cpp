// Advisory locks of whole files against other programs.
//
// A lock is a flock(2) lock on a descriptor of its own. It belongs to that open file, not
// to the process's other opens of the same file, so the program may open and close the
// file as often as it likes meanwhile (a POSIX record lock would go with the first close);
// and the kernel drops it when the program ends, however it ends. The descriptor is closed
// in the programs the command interpreter starts.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::dos::dos_call;
using platform::dos::fail;
using platform::dos::fail_host;

// A holder that removes the file and lets its lock go just as this program takes it
// leaves the lock on a file no longer named so; the lock counts only when the name still
// leads to the locked file, else it is taken again on the file the name now gives.
constexpr int attempts = 8;

bool same_file(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

extern "C" {

int dos_lock_file(const char *path, int *lock) {
    if (!lock) {
        return fail(DOS_INVALID_FUNCTION);
    }
    const platform::dos::host_path file = platform::dos::resolve(path);
    if (file.error != 0) {
        return fail(file.error);
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int fd =
            platform::dos::open_resolved(file, O_RDONLY | O_CREAT | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0) {
            return fail_host(dos_call::open, errno);
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return fail(DOS_ACCESS_DENIED);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? fail(DOS_LOCK_VIOLATION)
                                        : fail_host(dos_call::open, error);
        }
        struct stat named {};
        if (::stat(file.path.c_str(), &named) == 0 && same_file(locked, named)) {
            *lock = fd;
            return 0;
        }
        ::close(fd);
    }
    return fail(DOS_LOCK_VIOLATION);
}

void dos_unlock_file(int lock) {
    if (lock >= 0) {
        ::close(lock);
    }
}

} // extern "C"
