// What the DOS services share among themselves: error recording, injected faults, drives and
// the resolution of DOS paths to host paths. Nothing outside platform/ includes this.
#ifndef PLATFORM_DOS_DOS_HOST_H
#define PLATFORM_DOS_DOS_HOST_H

#include "platform/dos/dos_testing.h"

#include <sys/types.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

using platform::testing::dos_call;

// Records a DOS error number as the last error and returns it.
int fail(int dos_error);
// Records the DOS error for a host errno met by a call of `kind`. A device fault goes to
// the critical-error handler first, and the call then fails with DOS_FAIL_ON_CRITICAL.
int fail_host(dos_call kind, int host_errno);
// The host errno a test injected for this call of `kind`, or 0 when the call goes ahead.
int injected_fault(dos_call kind);
// The DOS error number for a host errno that is no device fault.
int dos_error_for(int host_errno);

// A descriptor, closed with the last copy of the resolution that opened it.
struct held_descriptor {
    explicit held_descriptor(int opened) : fd(opened) {}
    held_descriptor(const held_descriptor &) = delete;
    held_descriptor &operator=(const held_descriptor &) = delete;
    ~held_descriptor();
    const int fd;
};

// A DOS path resolved on the host.
struct host_path {
    int error = 0;        // 0, or the DOS error number why it cannot be resolved
    std::string path;     // the host path (when error is 0)
    bool exists = false;  // whether the last component exists for DOS
    bool foreign = false; // the last name is taken on the host by a link DOS cannot follow
    int drive = -1;       // the drive, 0 for A:
    bool real = false;    // the kernel found no link on the way: `path` is its real path
    // The directory that holds the last name, opened beneath the drive's root while the kernel
    // resolved the path (O_PATH), so that the calls on the name need not open it again; null
    // when the resolution did not keep it.
    std::shared_ptr<const held_descriptor> directory;
    mode_t mode = 0; // the last name's type and permissions as the resolution saw them, 0: not
                     // looked at
};

// Resolves a DOS path ("C:\TC\X.H", "..\x", "\WIN.DAT") component by component without
// regard to case; a missing last component gets its upper-case name. With `create_parents`
// missing directories on the way are named in upper case too instead of failing with
// DOS_PATH_NOT_FOUND; each must then be a name a new file may have.
//
// The path is confined to its drive: DOS knows no links, so one that leads out of the
// drive (or nowhere) does not exist for DOS. A directory on the way that is such a link
// fails with DOS_PATH_NOT_FOUND; a last component that is one is missing and `foreign`.
// The host path names the directory of the last component by its real path, so that no
// later call passes through a link to reach it. A path that holds a control byte fails
// with DOS_PATH_NOT_FOUND.
host_path resolve(std::string_view dos_path, bool create_parents = false);
// As above; a null path names nothing and fails with DOS_PATH_NOT_FOUND.
host_path resolve(const char *dos_path, bool create_parents = false);

// Opens `path`, a real host path on `drive` (as `resolve` names a directory), beneath the
// drive's root: a link anywhere on the way, one a racing process put there too, fails the
// open (ELOOP or EXDEV) instead of leading it anywhere. The descriptor, or -1 and errno.
int open_beneath(int drive, const std::string &path, int flags, mode_t mode = 0);
// Opens `relative` (below the drive's root, no "..") beneath the root by the kernel alone,
// every link on the way refused (ELOOP); -1 with ENOSYS where the kernel has no openat2
// (or as a test pretends), EPERM where a system-call filter refuses it.
int open_by_kernel(int drive, const std::string &relative, int flags);
// Opens the roots of the drives (by drive number, empty for none) once, as descriptors the
// opens beneath them start at; a drive mapped later has its root opened when first used.
void hold_drive_roots(const std::array<std::string, 26> &roots);
// The descriptor of the drive's root (O_PATH) that the opens beneath it start at; null, with
// errno, when it cannot be opened.
std::shared_ptr<const held_descriptor> root_descriptor_of(int drive);
// Opens a resolved file beneath its drive's root: when its last name is a link that stays
// on the drive, the file the link names, by its real path.
int open_resolved(const host_path &file, int flags, mode_t mode = 0);
// An O_PATH descriptor of the directory that holds the resolved file's last name, opened
// beneath the drive's root, for the *at calls on that name; -1 and errno.
int open_directory_of(const host_path &file);
// The directory of the resolved file's last name for the *at calls on it: the descriptor
// its resolution kept, else one opened now and closed with this; fd -1 and errno when it
// cannot be opened.
class directory_of {
  public:
    explicit directory_of(const host_path &file);
    directory_of(const directory_of &) = delete;
    directory_of &operator=(const directory_of &) = delete;
    ~directory_of();
    int fd() const { return fd_; }

  private:
    int fd_;
    bool owned_;
};

// Opens a DOS path (or a file `resolve` gave) on the host as the DOS open calls do: the
// descriptor, or -1 with the error recorded. Writing refuses read-only files and
// directories; O_CREAT makes a missing file.
int open_host(dos_call kind, const char *dos_path, int flags);
int open_host(dos_call kind, const host_path &file, int flags);

// The part of the host path `path` below the host directory `root` ("" for the root
// itself), or nothing when it lies outside.
std::optional<std::string> below(const std::string &root, const std::string &path);
// Whether `path` (a real host path) lies strictly inside the host directory `directory`.
bool lies_inside(const std::string &directory, const std::string &path);
// The real host path of a file, its links resolved; empty when it cannot be had.
std::string real_path(const std::string &path);

// Whether DOS lets a new file have this name: no control byte, no wildcard and none of
// the characters " [ ] : | < > + = ; , that separate names on a DOS command line.
bool valid_new_name(std::string_view name);
bool has_control_byte(std::string_view text);

// The host name in `directory` that matches `name` without regard to case (the exact name
// first); empty when there is none.
std::string match_in_directory(const std::string &directory, std::string_view name);

// The host directory a drive maps to (0 is A:), empty when the drive is invalid.
std::string drive_root(int drive);
// The host directory of the current directory of the current drive.
std::string current_host_directory();

std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);

// The PATH that commands are found on (a usual one when the environment has none), and the
// host program a command name finds there: the name as it is, then in lower case (DOS
// names know no case; host programs are mostly lower case). Empty when there is none.
std::string command_search_path();
std::string program_on_path(const std::string &name);
// Whether `path` is a regular file that may be run.
bool is_program(const std::string &path);

// The drive map as the environment carries it ("C=/a;D=/b"), and the setting's name.
std::string drive_map_text();
extern const char *const drive_map_setting;
// The DOS path of a canonical host path on the innermost drive that holds it ("C:\TC\X.H");
// empty when no drive holds it or a component holds a backslash, which no DOS path can say.
std::string dos_path_of(const std::string &host);
// Maps the last free drive letter (Z first) to a canonical host directory; the letter, or
// 0 when every letter is taken.
char map_free_drive(const std::string &directory);

// The terminal's devices a command may open again: /dev/tty and those of the standard
// streams.
std::vector<std::string> terminal_devices();
// Puts this process, and every program it starts from now on, under the kernel's Landlock
// ruleset that allows everything beneath the mapped drives, reading and running the
// `readable` paths, and the devices of a command (see dos_landlock.cpp). False, with
// nothing changed, when the kernel has no Landlock. The process must have no new
// privileges, or be privileged.
bool confine_to_drives(const std::vector<std::string> &readable);
// Runs `program` with `argv` in the command sandbox (see dos_sandbox.cpp) and waits for it:
// its exit status, 128 + n when signal n ended it, 127 when it could not start.
int run_sandboxed(const std::string &program, char *const argv[]);
// Whether the kernel gives this user the namespaces of the sandbox.
bool namespaces_allowed();
// Which protection the commands lack and how to have it, a sentence; empty when the
// sandbox is whole.
std::string missing_command_protection();
// A line for the user's shell like `dos_say_at_exit`'s, in its place among them, but made by
// `make` only as the program ends, for a line whose making would hold up the run; none when
// `make` gives an empty one.
void say_at_exit_made_then(std::string (*make)());
// Warns on standard error of each drive mapped onto / or onto a directory that holds the
// user's home, unless TEXTWIN_DRIVE_WARNING is "off".
void warn_of_wide_drives();

// Puts what the open streams hold into their files, as a child process must find them: the
// written bytes in, the bytes read ahead given back. A write that fails here fails the
// stream's next write, seek or close.
void settle_streams();

} // namespace platform::dos

#endif
