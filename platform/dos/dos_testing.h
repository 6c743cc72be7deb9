// What tests may do to the DOS services that a real machine does to them now and then.
#ifndef PLATFORM_DOS_DOS_TESTING_H
#define PLATFORM_DOS_DOS_TESTING_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// The `nth` heap request from now on fails (1 is the next one); 0 makes none fail.
void fail_allocation(int nth);
// Heap blocks handed out and not yet released.
int allocations_outstanding();

// The drives, as TEXTWIN_DRIVES gives them ("C=/tmp/a;D=/tmp/b", a ";" inside a directory
// written twice): every drive is forgotten
// and these are mapped afresh; the current drive becomes C: (else the first mapped) with
// its root as current directory, and the map goes into the environment for children.
// False, with nothing changed, when the map names a missing directory or a bad letter.
bool map_drives(std::string_view map);
// Makes a DOS directory ("D:\\SUB") the current drive and directory. False when it is missing.
bool set_current(std::string_view dos_directory);

// The free space a drive reports from now on, instead of the host's figures.
void set_free_space(char drive, uint32_t available_clusters, uint32_t sectors_per_cluster,
                    uint32_t bytes_per_sector);
void clear_free_space();

// The kinds of DOS call a fault can be injected into.
enum class dos_call { open, read, write, seek, close, create, remove, stat, find, free_space };
// The `nth` call of `kind` from now on (1 is the next one) fails as the host call would with
// `host_errno`: EROFS is a write-protected disk, ENOMEDIUM a drive not ready, EIO a read or
// write fault (each goes to the critical-error handler), ENOSPC a full disk (a short write),
// EACCES access denied, and so on.
void inject_fault(dos_call kind, int nth, int host_errno);
void clear_faults();

// Opens beneath a drive's root walk directory by directory, as on a kernel without openat2
// (true), or use openat2 again (false).
void walk_without_openat2(bool walk);

// Opens the drives' roots afresh: a descriptor opened before belongs to the mount namespace
// and the file system it was opened in, and a test that enters another namespace, or mounts
// a file system on a drive's root, needs those of the new one.
void reopen_drive_roots();

// `dos_commands_confined` answers as on a kernel without Landlock (true), or truly again.
void pretend_no_landlock(bool pretend);

// Which way commands go: through the sandbox host once it is ready (as programs have
// them), always through the host (each command waits for it to be ready), or never (each
// in the sandbox its interpreter makes).
enum class command_way { host_when_ready, host_always, interpreter_alone };
void send_commands(command_way way);

// The lines `dos_say_at_exit` has gathered for standard error, and a fresh start of them.
const std::vector<std::string> &lines_said_at_exit();
void forget_lines_said_at_exit();

} // namespace platform::testing

#endif
