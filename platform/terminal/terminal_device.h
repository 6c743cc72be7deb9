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
// SIGTSTP restores the terminal (the user's screen back) before the program stops; SIGCONT
// puts it back into raw mode (on the program's screen) and reports that the screen must be
// painted again. While a child process has the terminal, a signal that ends the program
// first ends the child (pc/abort_hook.h), then gives the user's screen back; a stop gives it
// back too, and a continue the program's screen to the child. The handlers are installed also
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

#include <string_view>

namespace platform::terminal_device {

// Opens the program's terminal and installs the handlers; -1 when there is none.
int open();

// What the terminal understands (its description): the strings that enter and leave its
// alternate screen (empty: it has none), whether it wraps at the right margin and so has
// autowrap to switch off and on again, and whether its cursor can be hidden. Before the
// terminal is first touched.
void set_modes(std::string_view enter_alternate, std::string_view leave_alternate, bool autowrap,
               bool cursor_visibility);
bool has_alternate_screen();

// Raw mode, autowrap off; `question` (for the terminal to answer) goes out in the same
// write, so that the terminal has it at once.
void enter_raw_mode(std::string_view question = {});
// The modes the terminal had when the program started, colours reset, the cursor shown
// and at the place last given to `set_exit_cursor`, autowrap on, the terminal's own cursor
// style: the terminal as a child process gets it (on the program's screen).
void leave_raw_mode();
// The end of the program: `leave_raw_mode` and then the ending that `set_exit_cursor` and
// `set_ending` prepared. A signal that ends the program does the same.
void leave_at_end();
// Where the cursor is left when the terminal is restored (1-based; column 0 leaves it
// where it is), and whether the end of the program on the user's screen then moves it to
// the start of the next line, so that the shell's prompt does not go on inside a line the
// program wrote.
void set_exit_cursor(int column, int row, bool fresh_line);
// What puts the terminal's own cursor style back, once the program has set one.
void set_cursor_style_reset(std::string_view reset);

// How the end of the program, and a stop, give the user's screen back.
enum class ending {
    // The program drew on the user's screen: it stays, the cursor on a fresh line.
    on_user_screen,
    // The program draws on the terminal's alternate screen: the end and a stop leave it,
    // and the user's screen and cursor come back; a continue enters it again.
    leave_alternate_screen,
    // The program made the whole screen its own on a terminal without an alternate
    // screen: the end clears it in the terminal's own colours.
    clear_screen,
};
void set_ending(ending how);
// Switches to the alternate screen (cleared, the user's cursor saved), and back; the modes
// set on the screen left are given back on it first, and set again on the new one.
void enter_alternate_screen();
void leave_alternate_screen(ending then);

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
