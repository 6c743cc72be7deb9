// The user's terminal as a device: opened as /dev/tty, so that redirected standard input
// and output do not matter, put into raw mode, and restored on every way out of the
// program: a normal exit, exit() from anywhere, and every signal whose default action ends
// the program (all but SIGKILL and SIGSTOP, which cannot be caught): those sent from
// outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals) and those of a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS). Each is raised again with its
// default action after the terminal is restored and what DOS set to undo is undone
// (pc/abort_hook.h), so that the parent sees the signal and core dumps stay right. A signal the
// program was started with ignored (nohup) stays ignored. SIGXFSZ does not end the program:
// a write beyond the file-size limit (ulimit -f) fails as a write and is reported as one.
// SIGTSTP restores the terminal before the program stops; SIGCONT puts it back into raw
// mode and reports that the screen must be painted again. The handlers are installed also
// when the program has no terminal.
//
// Raw mode here keeps the terminal's signal keys: Ctrl-C, Ctrl-\ and Ctrl-Z interrupt, quit
// and suspend the program as they do every program in a terminal (Ctrl-Break on the PC).
// Flow control is off, so Ctrl-S and Ctrl-Q are keys.
//
// What runs in a signal handler is async-signal-safe: it writes a byte string prepared
// beforehand and calls tcsetattr.
#ifndef PLATFORM_TERMINAL_TERMINAL_DEVICE_H
#define PLATFORM_TERMINAL_TERMINAL_DEVICE_H

namespace platform::terminal_device {

// Opens the program's terminal and installs the handlers; -1 when there is none.
int open();

// Raw mode, autowrap off.
void enter_raw_mode();
// The modes the terminal had when the program started, colours reset, the cursor shown
// and at the place last given to `set_exit_cursor`, autowrap on: the terminal as a child
// process gets it.
void leave_raw_mode();
// The end of the program: `leave_raw_mode` and then the ending that `set_exit_cursor` and
// `set_clear_at_signal_end` prepared. A signal that ends the program does the same.
void leave_at_end();
// Where the cursor is left when the terminal is restored (1-based; column 0 leaves it
// where it is), and whether the end of the program then moves it to the start of the next
// line, so that the shell's prompt does not go on inside a line the program wrote.
void set_exit_cursor(int column, int row, bool fresh_line);
// Whether a signal that ends the program clears the screen, in the terminal's own colours:
// for a program that made the whole screen its own, so that the shell's prompt does not
// appear inside what the program left.
void set_clear_at_signal_end(bool clear);

// Readable when the terminal changed size or the program was continued after a stop.
int events_fd();
struct events {
    bool resized;
    bool continued;
};
// What happened since the last call; empties `events_fd`.
events take_events();

// The terminal has gone (hung up): the program ends as the hang-up signal ends it.
[[noreturn]] void hang_up();

} // namespace platform::terminal_device

#endif
