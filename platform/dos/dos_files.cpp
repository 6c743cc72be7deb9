// Streams and low-level files, creation, deletion and the existence test over the host file
// system.
//
// A file is read-only, as DOS sees it, when its owner may not write it. Opening it for
// update, truncating it or deleting it fails with DOS_ACCESS_DENIED for every user, root
// included, as DOS refuses it whoever asks.
//
// DOS knows no links (resolve keeps them from leading out of a drive): a file that is
// made or emptied replaces a link in its place instead of writing through it, and a
// deletion removes a link, never what it names. Every open, deletion and change of
// attributes works beneath a descriptor of the drive's root (see dos_beneath.cpp), so that a
// link a racing process swaps into the path after `resolve` fails the call instead of
// leading it off the drive.
//
// A stream on a file keeps a buffer of 128 KiB, so that the small blocks the library moves
// (the 4000 bytes of a copy, a 4056-byte record) cost no system call each. The buffer holds
// either bytes read ahead of the program or bytes it wrote that are not in the file yet.
// Written bytes go to the file when the buffer is full, at a seek, at close and before a
// child process runs, so that the child finds them there. A write that fails only then fails
// the call that sent it to the file: the write that found the buffer full, the seek, the
// close. One that fails before a child runs is kept and fails the stream's next write, seek
// or close. A stream on a device keeps no buffer.
//
// Only files and devices open: a directory, a FIFO or a socket is refused with
// DOS_ACCESS_DENIED, so that no open or read ever waits for a writer that never comes.
// Character devices (/dev/zero, a terminal) open as on DOS.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>

struct dos_stream {
    int fd = -1;
    bool at_end = false;
    std::unique_ptr<char[]> buffer; // none when it could not be had: every call goes to the file
    size_t capacity = 0;
    size_t ahead_start = 0, ahead_end = 0; // buffer[ahead_start, ahead_end): read ahead
    size_t pending = 0;                    // buffer[0, pending): written, not in the file yet
    int lost_write = 0;                    // the error of written bytes that never reached it
    dos_stream *next = nullptr, *previous = nullptr; // the open streams
};

namespace {

using platform::dos::dos_call;
using platform::dos::fail;
using platform::dos::fail_host;
using platform::dos::host_path;
using platform::dos::injected_fault;
using platform::dos::resolve;

constexpr mode_t new_file_permissions = 0666;

bool read_only(const struct stat &info) {
    return (info.st_mode & S_IWUSR) == 0;
}

// A name DOS cannot open as a file: a directory, a FIFO or a socket.
bool no_file(const struct stat &info) {
    return S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

int refusal_for(mode_t mode) {
    return S_ISDIR(mode) || (mode & S_IWUSR) == 0 ? DOS_ACCESS_DENIED : 0;
}

// Why the existing last name of a resolved file, in the directory open on `directory`,
// cannot be opened for writing, or 0. What the resolution saw of a name that is no link
// needs no second look.
int refusal_to_write(const host_path &file, int directory, const char *name) {
    if (file.mode != 0 && !S_ISLNK(file.mode)) {
        return refusal_for(file.mode);
    }
    struct stat info {};
    return ::fstatat(directory, name, &info, 0) == 0 ? refusal_for(info.st_mode) : 0;
}

// The last component of a host path.
std::string_view last_name(const std::string &path) {
    return std::string_view(path).substr(path.rfind('/') + 1);
}

// Why a DOS path cannot be made into a new or emptied file, or 0. A name taken by a link
// that DOS cannot follow is refused; a new name must be one DOS allows.
int refusal_to_create(const host_path &file) {
    if (file.foreign) {
        return DOS_ACCESS_DENIED;
    }
    if (!file.exists && !platform::dos::valid_new_name(last_name(file.path))) {
        return DOS_PATH_NOT_FOUND;
    }
    return 0;
}

// A file that is made or emptied never is written through a link: a link in its place
// (one that stays on the drive; others are refused) is replaced by the new file, and what
// it named stays as it was.
void replace_link(const host_path &file) {
    const platform::dos::directory_of directory(file);
    if (directory.fd() < 0) {
        return;
    }
    const std::string name(last_name(file.path));
    struct stat info {};
    if (::fstatat(directory.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        ::unlinkat(directory.fd(), name.c_str(), 0);
    }
}

} // namespace

namespace platform::dos {

int open_host(dos_call kind, const host_path &file, int flags) {
    if (file.error != 0) {
        fail(file.error);
        return -1;
    }
    const bool creating = (flags & O_CREAT) != 0;
    if (!file.exists && !creating) {
        fail(DOS_FILE_NOT_FOUND);
        return -1;
    }
    if (creating) {
        if (const int refusal = refusal_to_create(file)) {
            fail(refusal);
            return -1;
        }
        replace_link(file);
    }
    // One look at what the name holds now (a link replaced above holds nothing).
    struct stat info {};
    const bool known = file.exists && ::stat(file.path.c_str(), &info) == 0;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (known && (no_file(info) || (writing && read_only(info)))) {
        fail(DOS_ACCESS_DENIED);
        return -1;
    }
    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot hold the open;
    // the check after it catches that FIFO.
    const int fd =
        platform::dos::open_resolved(file, flags | O_NOCTTY | O_NONBLOCK, new_file_permissions);
    if (fd < 0) {
        fail_host(kind, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || no_file(info)) {
        ::close(fd);
        fail(DOS_ACCESS_DENIED);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags & O_APPEND); // the status flags asked for, blocking again
    return fd;
}

int open_host(dos_call kind, const char *dos_path, int flags) {
    if (const int fault = injected_fault(kind)) {
        fail_host(kind, fault);
        return -1;
    }
    return open_host(kind, resolve(dos_path), flags);
}

} // namespace platform::dos

namespace {

using platform::dos::open_host;

// Deletes a resolved file: a link that stays on the drive is removed itself, never what it
// names.
int delete_host(const host_path &file) {
    if (!file.exists) {
        return fail(DOS_FILE_NOT_FOUND);
    }
    const platform::dos::directory_of directory(file);
    if (directory.fd() < 0) {
        return fail_host(dos_call::remove, errno);
    }
    const std::string name(last_name(file.path));
    if (const int refusal = refusal_to_write(file, directory.fd(), name.c_str())) {
        return fail(refusal);
    }
    return ::unlinkat(directory.fd(), name.c_str(), 0) == 0 ? 0
                                                            : fail_host(dos_call::remove, errno);
}

// Whether the DOS `path` is `directory`, a backslash and one name, so that resolving it
// resolves `directory` on the way.
bool names_directly_inside(std::string_view path, std::string_view directory) {
    if (path.size() <= directory.size() + 1 || !path.starts_with(directory) ||
        path[directory.size()] != '\\') {
        return false;
    }
    const std::string_view name = path.substr(directory.size() + 1);
    return name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos;
}

// Reads up to `count` bytes; the number read, or -1 on an error (recorded).
ssize_t read_fully(int fd, char *buffer, size_t count, bool &at_end) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, buffer + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail_host(dos_call::read, errno);
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        if (got == 0) {
            at_end = true;
            break;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Writes `count` bytes; the number written (short on a full disk or an error, recorded).
size_t write_fully(int fd, const char *buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, buffer + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            fail_host(dos_call::write, put < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

constexpr size_t stream_buffer_size = 128 * 1024;

// The open streams, so that their written bytes reach the files before a child runs.
dos_stream *open_streams = nullptr;

void enlist(dos_stream *stream) {
    stream->next = open_streams;
    if (open_streams) {
        open_streams->previous = stream;
    }
    open_streams = stream;
}

void unlist(dos_stream *stream) {
    (stream->previous ? stream->previous->next : open_streams) = stream->next;
    if (stream->next) {
        stream->next->previous = stream->previous;
    }
}

// Sends the written bytes to the file; false when not all of them got there (the error is
// recorded). Either way they leave the buffer.
bool write_out(dos_stream *stream) {
    const size_t pending = std::exchange(stream->pending, 0);
    return write_fully(stream->fd, stream->buffer.get(), pending) == pending;
}

// Moves the file back over the bytes read ahead and not handed out, so that the file's
// position is the program's again.
bool give_back_read_ahead(dos_stream *stream) {
    const size_t unread = stream->ahead_end - stream->ahead_start;
    stream->ahead_start = stream->ahead_end = 0;
    if (unread > 0 && ::lseek(stream->fd, -static_cast<off_t>(unread), SEEK_CUR) < 0) {
        fail_host(dos_call::seek, errno);
        return false;
    }
    return true;
}

// The file as the program sees it: written bytes in it, nothing read ahead.
bool settle(dos_stream *stream) {
    const bool written = write_out(stream);
    return give_back_read_ahead(stream) && written;
}

// Reads `count` bytes through the buffer; the number read (short at the end of the file or
// on an error, recorded).
size_t read_buffered(dos_stream *stream, char *into, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t ahead = stream->ahead_end - stream->ahead_start;
        if (ahead > 0) {
            const size_t take = std::min(ahead, count - done);
            std::memcpy(into + done, stream->buffer.get() + stream->ahead_start, take);
            stream->ahead_start += take;
            done += take;
            continue;
        }
        if (count - done >= stream->capacity) { // too large to gain from the buffer
            const ssize_t got = read_fully(stream->fd, into + done, count - done, stream->at_end);
            return got < 0 ? done : done + static_cast<size_t>(got);
        }
        const ssize_t got = ::read(stream->fd, stream->buffer.get(), stream->capacity);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail_host(dos_call::read, errno);
            break;
        }
        if (got == 0) {
            stream->at_end = true;
            break;
        }
        stream->ahead_start = 0;
        stream->ahead_end = static_cast<size_t>(got);
    }
    return done;
}

// Writes `count` bytes through the buffer; the number taken (0 when the buffer could not be
// written out, short when the file took only part of a large block). The buffer goes out
// only when full, so that the file is written in whole buffers at whole-buffer offsets; a
// block too large to gain from it goes to the file at once.
size_t write_buffered(dos_stream *stream, const char *from, size_t count) {
    if (!give_back_read_ahead(stream)) {
        return 0;
    }
    if (stream->pending == 0 && count >= stream->capacity) {
        return write_fully(stream->fd, from, count);
    }
    const size_t fits = std::min(count, stream->capacity - stream->pending);
    std::memcpy(stream->buffer.get() + stream->pending, from, fits);
    stream->pending += fits;
    if (fits == count) {
        return count;
    }
    if (!write_out(stream)) {
        return 0;
    }
    const size_t rest = count - fits;
    if (rest >= stream->capacity) {
        return fits + write_fully(stream->fd, from + fits, rest);
    }
    std::memcpy(stream->buffer.get(), from + fits, rest);
    stream->pending = rest;
    return count;
}

constexpr int64_t longest_dos_length = std::numeric_limits<int32_t>::max();

// The whole length of an open file; -1 when it cannot be had.
int64_t length_of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        fail_host(dos_call::stat, errno);
        return -1;
    }
    return info.st_size;
}

bool product_fits(size_t size, size_t count) {
    return size == 0 || count <= std::numeric_limits<size_t>::max() / size;
}

// Whether a stream read or write of `count` items of `size` bytes goes ahead: an injected
// fault fails it, an empty one transfers nothing, one too large to count fails.
bool transfer_allowed(dos_call kind, size_t size, size_t count) {
    if (const int fault = injected_fault(kind)) {
        fail_host(kind, fault);
        return false;
    }
    if (size == 0 || count == 0) {
        return false;
    }
    if (!product_fits(size, count)) {
        fail(DOS_INVALID_FUNCTION);
        return false;
    }
    return true;
}

int open_flags_for_mode(const char *mode) {
    if (std::strcmp(mode, "r+b") == 0) {
        return O_RDWR;
    }
    if (std::strcmp(mode, "rb") == 0) {
        return O_RDONLY;
    }
    if (std::strcmp(mode, "wb") == 0) {
        return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return -1;
}

int open_flags_for_access(int access) {
    switch (access) {
    case 0:
        return O_RDONLY;
    case 1:
        return O_WRONLY;
    case 2:
        return O_RDWR;
    default:
        return -1;
    }
}

} // namespace

namespace platform::dos {

void settle_streams() {
    for (dos_stream *stream = open_streams; stream; stream = stream->next) {
        if (!write_out(stream) && stream->lost_write == 0) {
            stream->lost_write = dos_last_error();
        }
        give_back_read_ahead(stream);
    }
}

} // namespace platform::dos

extern "C" {

dos_stream *dos_fopen(const char *path, const char *mode) {
    const int flags = mode ? open_flags_for_mode(mode) : -1;
    if (flags < 0) {
        fail(DOS_INVALID_ACCESS);
        return nullptr;
    }
    const int fd = open_host(dos_call::open, path, flags);
    if (fd < 0) {
        return nullptr;
    }
    auto *stream = new dos_stream;
    stream->fd = fd;
    // A device (a terminal, a printer port) takes and gives its bytes at once, as on DOS.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        stream->buffer.reset(new (std::nothrow) char[stream_buffer_size]);
        stream->capacity = stream->buffer ? stream_buffer_size : 0;
    }
    enlist(stream);
    return stream;
}

int dos_fseek(dos_stream *stream, int32_t offset) {
    if (!stream) {
        return fail(DOS_INVALID_HANDLE);
    }
    if (const int fault = injected_fault(dos_call::seek)) {
        return fail_host(dos_call::seek, fault);
    }
    if (stream->lost_write != 0) {
        return fail(stream->lost_write);
    }
    if (!settle(stream)) {
        return dos_last_error();
    }
    if (::lseek(stream->fd, offset, SEEK_SET) < 0) {
        return fail_host(dos_call::seek, errno);
    }
    stream->at_end = false;
    return 0;
}

size_t dos_fread(void *buffer, size_t size, size_t count, dos_stream *stream) {
    if (!stream || !buffer) {
        fail(stream ? DOS_INVALID_FUNCTION : DOS_INVALID_HANDLE);
        return 0;
    }
    if (!transfer_allowed(dos_call::read, size, count)) {
        return 0;
    }
    if (!write_out(stream)) {
        return 0;
    }
    return read_buffered(stream, static_cast<char *>(buffer), size * count) / size;
}

size_t dos_fwrite(const void *buffer, size_t size, size_t count, dos_stream *stream) {
    if (!stream || !buffer) {
        fail(stream ? DOS_INVALID_FUNCTION : DOS_INVALID_HANDLE);
        return 0;
    }
    if (!transfer_allowed(dos_call::write, size, count)) {
        return 0;
    }
    if (stream->lost_write != 0) {
        fail(stream->lost_write);
        return 0;
    }
    return write_buffered(stream, static_cast<const char *>(buffer), size * count) / size;
}

int dos_feof(dos_stream *stream) {
    return stream && stream->at_end ? 1 : 0;
}

// The written bytes go to the file first; a write that failed is the result before a
// close that failed.
int dos_fclose(dos_stream *stream) {
    if (!stream) {
        return fail(DOS_INVALID_HANDLE);
    }
    int unwritten = stream->lost_write;
    if (!write_out(stream) && unwritten == 0) {
        unwritten = dos_last_error();
    }
    unlist(stream);
    const int closed = dos_close(stream->fd);
    delete stream;
    return unwritten != 0 ? fail(unwritten) : closed;
}

int dos_open(const char *path, int access, int *handle) {
    const int flags = open_flags_for_access(access);
    if (flags < 0 || !handle) {
        return fail(handle ? DOS_INVALID_ACCESS : DOS_INVALID_FUNCTION);
    }
    const int fd = open_host(dos_call::open, path, flags);
    if (fd < 0) {
        return dos_last_error();
    }
    *handle = fd;
    return 0;
}

int dos_read(int handle, void *buffer, unsigned count, unsigned *transferred) {
    if (!transferred || (!buffer && count > 0)) {
        return fail(DOS_INVALID_FUNCTION);
    }
    *transferred = 0;
    if (const int fault = injected_fault(dos_call::read)) {
        return fail_host(dos_call::read, fault);
    }
    bool at_end = false;
    const ssize_t got = read_fully(handle, static_cast<char *>(buffer), count, at_end);
    if (got < 0) {
        return dos_last_error();
    }
    *transferred = static_cast<unsigned>(got);
    return 0;
}

int dos_close(int handle) {
    if (const int fault = injected_fault(dos_call::close)) {
        ::close(handle);
        return fail_host(dos_call::close, fault);
    }
    if (::close(handle) != 0) {
        return fail_host(dos_call::close, errno);
    }
    return 0;
}

int32_t dos_file_length(int handle) {
    return static_cast<int32_t>(std::min(length_of(handle), longest_dos_length));
}

int32_t dos_stream_length(dos_stream *stream) {
    if (!stream) {
        fail(DOS_INVALID_HANDLE);
        return -1;
    }
    if (!write_out(stream)) {
        return -1;
    }
    const int64_t length = length_of(stream->fd);
    if (length > longest_dos_length) {
        fail(DOS_FILE_TOO_LARGE);
        return -1;
    }
    return static_cast<int32_t>(length);
}

int dos_create(const char *path, int only_new) {
    const int flags = O_WRONLY | O_CREAT | (only_new ? O_EXCL : O_TRUNC);
    if (only_new) {
        const host_path file = resolve(path);
        if (file.error == 0 && file.exists) {
            return fail(DOS_FILE_EXISTS);
        }
    }
    const int fd = open_host(dos_call::create, path, flags);
    if (fd < 0) {
        return dos_last_error();
    }
    ::close(fd);
    return 0;
}

int dos_delete(const char *path) {
    if (const int fault = injected_fault(dos_call::remove)) {
        return fail_host(dos_call::remove, fault);
    }
    const host_path file = resolve(path);
    if (file.error != 0) {
        return fail(file.error);
    }
    return delete_host(file);
}

int dos_delete_inside(const char *path, const char *directory) {
    using platform::dos::lies_inside;
    using platform::dos::real_path;
    if (const int fault = injected_fault(dos_call::remove)) {
        return fail_host(dos_call::remove, fault);
    }
    const host_path file = resolve(path);
    // A name directly in the directory that the kernel resolved without a link on the way
    // lies in the directory's real path already: the directory was resolved on the way and
    // is held as the descriptor the deletion goes through.
    if (file.error == 0 && directory && file.directory && names_directly_inside(path, directory)) {
        return delete_host(file);
    }
    const host_path place = resolve(directory);
    if (file.error != 0 || place.error != 0) {
        return fail(file.error != 0 ? file.error : place.error);
    }
    // A path the kernel resolved without meeting a link is its real path already.
    const auto real = [](const host_path &resolved) {
        return resolved.real ? resolved.path : real_path(resolved.path);
    };
    const std::string real_place = place.exists ? real(place) : std::string();
    if (real_place.empty()) {
        return fail(DOS_PATH_NOT_FOUND);
    }
    // The entry itself and, for a link, the file it names.
    if (file.exists &&
        (!lies_inside(real_place, file.path) || !lies_inside(real_place, real(file)))) {
        return fail(DOS_FILE_NOT_FOUND);
    }
    return delete_host(file);
}

int dos_exists(const char *path) {
    if (const int fault = injected_fault(dos_call::stat)) {
        fail_host(dos_call::stat, fault);
        return 0;
    }
    const host_path file = resolve(path);
    if (file.error != 0) {
        fail(file.error);
        return 0;
    }
    if (!file.exists) {
        fail(DOS_FILE_NOT_FOUND);
        return 0;
    }
    return 1;
}

int dos_same_file(const char *first, const char *second) {
    const host_path a = resolve(first);
    const host_path b = resolve(second);
    struct stat info_a {};
    struct stat info_b {};
    return a.error == 0 && b.error == 0 && a.exists && b.exists &&
           ::stat(a.path.c_str(), &info_a) == 0 && ::stat(b.path.c_str(), &info_b) == 0 &&
           info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

int dos_set_attributes(const char *path, int attributes) {
    const host_path file = resolve(path);
    if (file.error != 0) {
        return fail(file.error);
    }
    if (!file.exists) {
        return fail(DOS_FILE_NOT_FOUND);
    }
    // Through a descriptor opened beneath the drive's root, so that a link put on the way
    // meanwhile changes nothing elsewhere; its /proc name reaches exactly that file.
    const int fd = platform::dos::open_resolved(file, O_PATH);
    if (fd < 0) {
        return fail_host(dos_call::stat, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return fail(DOS_FILE_NOT_FOUND);
    }
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = (attributes & DOS_ATTR_READ_ONLY) != 0 ? info.st_mode & ~write_bits
                                                               : info.st_mode | S_IWUSR;
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    const int changed = ::chmod(opened.c_str(), mode & 07777);
    const int error = errno;
    ::close(fd);
    return changed == 0 ? 0 : fail_host(dos_call::stat, error);
}

} // extern "C"
