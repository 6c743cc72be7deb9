// Files that must not outlive the program. The table is fixed in size and written so that
// a signal handler may walk it at any moment: an entry is complete before it is marked as
// used. Each entry holds a descriptor of the file's directory, opened beneath the drive's
// root when the file is registered, and the file is removed through it: a link that a
// racing process puts in the directory's place meanwhile leads the removal nowhere else.
#include "platform/dos/abort_cleanup.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/pc/abort_hook.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr size_t table_size = 16;
constexpr size_t path_size = 4096;

struct abort_file {
    volatile sig_atomic_t used;
    char path[path_size]; // the host path, by which the program names the file again
    int directory;        // an O_PATH descriptor of the directory that holds it
    const char *name;     // its last component, inside `path`
};

std::array<abort_file, table_size> abort_files;

// Names that differ only in case are one DOS file: a file registered while it had the
// host name "win.dat" resolves to "WIN.DAT" once it is gone.
bool same_file(const abort_file &entry, const std::string &path) {
    return ::strcasecmp(entry.path, path.c_str()) == 0;
}

} // namespace

namespace platform {

void remove_abort_files() noexcept {
    end_running_command(); // it could still write into the files
    for (abort_file &file : abort_files) {
        if (file.used) {
            ::unlinkat(file.directory, file.name, 0);
        }
    }
}

} // namespace platform

extern "C" {

void dos_remove_on_abort(const char *path) {
    platform::set_abort_cleanup(platform::remove_abort_files);
    const platform::dos::host_path file = platform::dos::resolve(path);
    // A name a foreign link holds is never the program's file.
    if (file.error != 0 || file.foreign || file.path.size() >= path_size) {
        return;
    }
    for (const abort_file &entry : abort_files) {
        if (entry.used && same_file(entry, file.path)) {
            return;
        }
    }
    for (abort_file &entry : abort_files) {
        if (!entry.used) {
            entry.directory = platform::dos::open_directory_of(file);
            if (entry.directory < 0) {
                return;
            }
            std::memcpy(entry.path, file.path.c_str(), file.path.size() + 1);
            entry.name = std::strrchr(entry.path, '/') + 1;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            entry.used = 1;
            return;
        }
    }
}

void dos_forget_on_abort(const char *path) {
    const platform::dos::host_path file = platform::dos::resolve(path);
    if (file.error != 0) {
        return;
    }
    for (abort_file &entry : abort_files) {
        if (entry.used && same_file(entry, file.path)) {
            entry.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            ::close(entry.directory);
        }
    }
}

} // extern "C"
