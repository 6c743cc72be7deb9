// What must be undone when a signal ends the program, handed from the part that has
// something to undo to the front end that catches the signal: DOS sets it (the running
// command ends, the files registered with `dos_remove_on_abort` go) as soon as there is
// something to undo, and the terminal front end runs it from its signal handlers. So the
// front ends need not know DOS.
#ifndef PLATFORM_PC_ABORT_HOOK_H
#define PLATFORM_PC_ABORT_HOOK_H

namespace platform {

using abort_cleanup = void (*)() noexcept;

// The cleanup must be async-signal-safe.
void set_abort_cleanup(abort_cleanup cleanup) noexcept;
// Runs the cleanup that was set, if any. Safe to call from a signal handler.
void run_abort_cleanup() noexcept;

} // namespace platform

#endif
