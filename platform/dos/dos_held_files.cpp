// Files held open for transfers at offsets, so that a program that moves records to and
// fro (the window library's swap files: five records for each window moved) pays one
// system call a record instead of a resolution, an open and a close.
//
// Holding a file must not hide from the program what happens to its name meanwhile: each
// use (where the file used to be opened) first asks the kernel, beneath a descriptor of the
// file's directory, what the name now leads to. The same file: the transfer goes ahead. No file, or
// one made read-only: it fails as opening the name for update would. Another file: that one is
// opened by the name, as a fresh open would, and held from then on. A file cut short
// meanwhile reads short, as it would through an open of its name.
#include "platform/dos/dos_held_files.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

struct dos_held_file {
    std::string path; // the DOS path it was opened by
    int fd = -1;      // -1 once the name led nowhere: the next transfer opens it afresh
    int directory = -1;
    std::string name; // its host name in `directory`
    dev_t device = 0;
    ino_t inode = 0;
};

namespace {

using platform::dos::dos_call;
using platform::dos::fail;
using platform::dos::fail_host;
using platform::dos::host_path;
using platform::dos::injected_fault;

void close_descriptors(dos_held_file &file) {
    for (int *fd : {&file.fd, &file.directory}) {
        if (*fd >= 0) {
            ::close(*fd);
        }
        *fd = -1;
    }
}

// Opens the file by its DOS path and takes its directory's descriptor: 0 or the error.
int open_by_name(dos_held_file &file) {
    close_descriptors(file);
    const host_path resolved = platform::dos::resolve(file.path);
    const int fd = platform::dos::open_host(dos_call::open, resolved, O_RDWR);
    if (fd < 0) {
        return dos_last_error();
    }
    struct stat info {};
    const int directory = platform::dos::open_directory_of(resolved);
    if (directory < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        if (directory >= 0) {
            ::close(directory);
        }
        return fail_host(dos_call::open, error);
    }
    file.fd = fd;
    file.directory = directory;
    file.name = resolved.path.substr(resolved.path.rfind('/') + 1);
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return 0;
}

int still_named(dos_held_file &file) {
    if (const int fault = injected_fault(dos_call::stat)) {
        return fail_host(dos_call::stat, fault);
    }
    if (file.fd < 0) {
        return open_by_name(file);
    }
    struct stat info {};
    if (::fstatat(file.directory, file.name.c_str(), &info, 0) != 0) {
        const int error = errno;
        return error == ENOENT ? fail(DOS_FILE_NOT_FOUND) : fail_host(dos_call::stat, error);
    }
    if (info.st_dev != file.device || info.st_ino != file.inode) {
        return open_by_name(file);
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        return fail(DOS_ACCESS_DENIED);
    }
    return 0;
}

} // namespace

extern "C" {

dos_held_file *dos_hold_open(const char *path) {
    if (!path) {
        fail(DOS_PATH_NOT_FOUND);
        return nullptr;
    }
    if (const int fault = injected_fault(dos_call::open)) {
        fail_host(dos_call::open, fault);
        return nullptr;
    }
    auto *file = new dos_held_file;
    file->path = path;
    if (open_by_name(*file) != 0) {
        delete file;
        return nullptr;
    }
    return file;
}

int dos_held_still_named(dos_held_file *file) {
    return file ? still_named(*file) : fail(DOS_INVALID_HANDLE);
}

int dos_held_read(dos_held_file *file, void *buffer, size_t count, int32_t offset,
                  size_t *transferred) {
    if (!file) {
        return fail(DOS_INVALID_HANDLE);
    }
    if (!buffer || !transferred || offset < 0) {
        return fail(DOS_INVALID_FUNCTION);
    }
    *transferred = 0;
    if (file->fd < 0) {
        return fail(DOS_INVALID_HANDLE);
    }
    if (const int fault = injected_fault(dos_call::read)) {
        return fail_host(dos_call::read, fault);
    }
    auto *into = static_cast<char *>(buffer);
    while (*transferred < count) {
        const ssize_t got =
            ::pread(file->fd, into + *transferred, count - *transferred, offset + *transferred);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail_host(dos_call::read, errno);
        }
        if (got == 0) {
            break;
        }
        *transferred += static_cast<size_t>(got);
    }
    return 0;
}

int dos_held_write(dos_held_file *file, const void *buffer, size_t count, int32_t offset) {
    if (!file) {
        return fail(DOS_INVALID_HANDLE);
    }
    if (!buffer || offset < 0) {
        return fail(DOS_INVALID_FUNCTION);
    }
    if (file->fd < 0) {
        return fail(DOS_INVALID_HANDLE);
    }
    if (const int fault = injected_fault(dos_call::write)) {
        return fail_host(dos_call::write, fault);
    }
    const auto *from = static_cast<const char *>(buffer);
    for (size_t done = 0; done < count;) {
        const ssize_t put = ::pwrite(file->fd, from + done, count - done, offset + done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return fail_host(dos_call::write, put < 0 ? errno : ENOSPC);
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

void dos_release_held(dos_held_file *file) {
    if (file) {
        close_descriptors(*file);
        delete file;
    }
}

} // extern "C"
