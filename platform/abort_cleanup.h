// What must be undone when a signal ends the program: files registered with
// `dos_remove_on_abort` are removed. Safe to call from a signal handler.
#ifndef PLATFORM_ABORT_CLEANUP_H
#define PLATFORM_ABORT_CLEANUP_H

namespace platform {

void remove_abort_files() noexcept;

} // namespace platform

#endif
