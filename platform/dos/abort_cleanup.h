// What must be undone when a signal ends the program: the command that runs ends, and
// files registered with `dos_remove_on_abort` are removed. Safe to call from a signal
// handler.
#ifndef PLATFORM_DOS_ABORT_CLEANUP_H
#define PLATFORM_DOS_ABORT_CLEANUP_H

namespace platform {

// Ends the running command first (end_running_command), then removes the files.
void remove_abort_files() noexcept;

// The command that runs through the command interpreter, with its whole process group:
// SIGTERM, and SIGKILL for what is left after a short grace; the terminal comes back to
// the program. Nothing when no command runs.
void end_running_command() noexcept;

} // namespace platform

#endif
