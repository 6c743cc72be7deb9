#include "platform/terminal/terminal_device.h"

#include "platform/pc/abort_hook.h"
#include "platform/pc/signals_held.h"
#include "platform/pc/speaker_device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace platform::terminal_device {

namespace {

// Everything the handlers use, set up before they are installed.
int tty_fd = -1;
struct termios original_modes;
struct termios raw_modes;
// Whether the program wants raw mode (it is not handed over to a child), and whether the
// terminal is in it now (it is not while the program is stopped). While a child has the
// terminal (`lent`), it is in the modes the program found, on the program's screen: a stop
// and the end still give the user's screen back.
volatile sig_atomic_t raw_wanted = 0;
volatile sig_atomic_t raw_now = 0;
volatile sig_atomic_t lent = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
// A stop gave the user's screen back: the continue takes the program's screen again.
volatile sig_atomic_t stopped_away = 0;
std::array<int, 2> event_pipe{-1, -1};

// What the terminal understands of the modes set here: the alternate screen's strings from
// its description, and whether autowrap (DECAWM) and the cursor's visibility (DECTCEM) are
// switched. Set before the terminal is first touched.
std::array<char, 32> enter_alternate_text{};
std::array<char, 32> leave_alternate_text{};
bool switches_autowrap = true;
bool switches_cursor = true;
std::string_view text_of(const std::array<char, 32> &text) {
    return std::string_view(text.data());
}
constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view cursor_shown = "\x1b[?25h";

// The restore text: CAN ends any sequence a signal cut short, then the colours are reset
// and the cursor placed; after the screen is given back (the alternate screen left), the
// modes: the cursor shown, autowrap switched on and the terminal's own cursor style put
// back, outside the alternate screen, so that a terminal that saves modes with the screen
// keeps them; and whether the end of the program goes on to a fresh line after it. Two
// copies, so that a handler always finds a complete one while the other is being rewritten.
struct restore_text {
    std::array<char, 64> bytes;
    size_t length;
    std::array<char, 64> modes;
    size_t modes_length;
    bool fresh_line;
};
std::array<restore_text, 2> restore_texts;
volatile sig_atomic_t current_restore = 0;
// What the next restore text is made of.
int exit_column = 0;
int exit_row = 0;
bool exit_fresh_line = false;
std::array<char, 16> style_reset{};
size_t style_reset_length = 0;

// How the user's screen comes back at the end. The clear comes after the colours were
// reset, so the screen is cleared in the terminal's own colours.
constexpr std::string_view fresh_line_text = "\r\n";
constexpr std::string_view clear_screen_text = "\x1b[H\x1b[2J";
volatile sig_atomic_t current_ending = static_cast<sig_atomic_t>(ending::on_user_screen);

// Every signal whose default action ends the program (SIGKILL and SIGSTOP cannot be
// caught): those sent from outside, which stay ignored when the program was started with
// them ignored, and those of a crash, which are always caught. The real-time signals come
// on top of the first list.
constexpr std::array terminating_signals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                         SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr std::array fatal_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void write_all(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void wake() {
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(event_pipe[1], &byte, 1);
    errno = saved_errno;
}

// The two halves of the work, safe in a signal handler.
void write_text(std::string_view text) {
    write_all(tty_fd, text.data(), text.size());
}

// The parts in one write where they fit together: a terminal (or the program on the other
// side of a pseudo-terminal) gets a change of modes at once, not in pieces.
void write_texts(std::initializer_list<std::string_view> parts) {
    std::array<char, 256> joined;
    size_t length = 0;
    for (const std::string_view part : parts) {
        if (part.size() > joined.size() - length) {
            write_all(tty_fd, joined.data(), length);
            length = 0;
        }
        if (part.size() > joined.size()) {
            write_text(part);
            continue;
        }
        if (!part.empty()) { // an empty view may hold no pointer, which memcpy must not get
            std::memcpy(joined.data() + length, part.data(), part.size());
            length += part.size();
        }
    }
    write_all(tty_fd, joined.data(), length);
}

void apply_raw(std::string_view question = {}) {
    ::tcsetattr(tty_fd, TCSADRAIN, &raw_modes);
    write_texts({switches_autowrap ? autowrap_off : std::string_view(), question});
    raw_now = 1;
}

// Why the terminal is restored: for a child process, for a stop, or for good.
enum class restore_for { a_child, a_stop, the_end };

// Whether there was anything to restore.
bool apply_restore(restore_for why) {
    if (!raw_now && !(lent && why != restore_for::a_child)) {
        return false;
    }
    const restore_text &text = restore_texts[static_cast<size_t>(current_restore)];
    const auto how = static_cast<ending>(current_ending);
    std::string_view screen;
    if (how == ending::leave_alternate_screen && why != restore_for::a_child) {
        screen = text_of(leave_alternate_text);
    } else if (how == ending::clear_screen && why == restore_for::the_end) {
        screen = clear_screen_text;
    }
    const bool fresh_line =
        how == ending::on_user_screen && why == restore_for::the_end && text.fresh_line;
    write_texts({std::string_view(text.bytes.data(), text.length), screen,
                 std::string_view(text.modes.data(), text.modes_length),
                 fresh_line ? fresh_line_text : std::string_view()});
    ::tcsetattr(tty_fd, TCSADRAIN, &original_modes);
    raw_now = 0;
    return true;
}

void set_handler(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Ends the program by `signal` as if no handler had been there.
void die_by(int signal) {
    set_handler(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

// The command that runs ends first, so that nothing it writes comes after the user's
// screen is back, and so that the terminal is the program's again for the restore.
void on_terminating_signal(int signal) {
    const int saved_errno = errno;
    run_abort_cleanup();
    apply_restore(restore_for::the_end);
    lent = 0;
    silence_speaker_on_abort();
    die_by(signal);
    errno = saved_errno; // only reached for a signal whose default is to go on
}

void on_stop(int) {
    const int saved_errno = errno;
    if (apply_restore(restore_for::a_stop)) {
        stopped_away = 1;
    }
    silence_speaker_on_abort();
    die_by(SIGTSTP); // stops here; SIGCONT comes first when the program goes on
    set_handler(SIGTSTP, on_stop, SA_RESTART);
    errno = saved_errno;
}

// A child that has the terminal goes on on the program's screen, in the modes a child
// gets.
void on_continue(int) {
    const int saved_errno = errno;
    if (stopped_away) {
        stopped_away = 0;
        if (static_cast<ending>(current_ending) == ending::leave_alternate_screen) {
            write_text(text_of(enter_alternate_text));
        }
        if (raw_wanted) {
            apply_raw();
        } else {
            const restore_text &text = restore_texts[static_cast<size_t>(current_restore)];
            write_all(tty_fd, text.modes.data(), text.modes_length);
        }
    }
    continued = 1;
    wake();
    errno = saved_errno;
}

// A write past the file-size limit then fails as a write (EFBIG) and is reported as one.
// A handler rather than SIG_IGN, so that the programs the command interpreter starts get
// the signal's default action, as they would without this program.
void on_file_size_limit(int) {}

void on_resize(int) {
    resized = 1;
    wake();
}

void restore_at_exit() {
    raw_wanted = 0;
    apply_restore(restore_for::the_end);
}

// Signals the program was started with ignored (nohup, a background job of a shell without
// job control) stay ignored: the ignoring that the handler replaced is put back. The
// signals are held meanwhile (`install_handlers`), so that none meets the handler in
// between; one that came is dropped when the ignoring is back, as it would have been. One
// call a signal where most are not ignored, rather than a question and then the change.
void catch_unless_ignored(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ::sigaction(signal, &action, &previous);
    if (previous.sa_handler == SIG_IGN) {
        ::sigaction(signal, &previous, nullptr);
    }
}

// A stack of its own for the fatal signals, so that a stack overflow still restores the
// terminal.
void install_handlers() {
    static std::array<char, 64 * 1024> alternate_stack;
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    ::sigaltstack(&stack, nullptr);
    const signals_held held;
    for (const int signal : terminating_signals) {
        catch_unless_ignored(signal, on_terminating_signal, SA_ONSTACK);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        catch_unless_ignored(signal, on_terminating_signal, SA_ONSTACK);
    }
    for (const int signal : fatal_signals) {
        set_handler(signal, on_terminating_signal, SA_ONSTACK);
    }
    catch_unless_ignored(SIGXFSZ, on_file_size_limit, SA_RESTART);
    catch_unless_ignored(SIGTSTP, on_stop, SA_RESTART);
    set_handler(SIGCONT, on_continue, SA_RESTART);
    set_handler(SIGWINCH, on_resize, SA_RESTART);
    std::atexit(restore_at_exit);
}

void append(std::array<char, 64> &to, size_t &length, std::string_view bytes) {
    const size_t room = to.size() - length;
    const size_t count = bytes.size() < room ? bytes.size() : room;
    std::memcpy(to.data() + length, bytes.data(), count);
    length += count;
}
void append(restore_text &text, std::string_view bytes) {
    append(text.bytes, text.length, bytes);
}

void append_number(restore_text &text, int n) {
    std::array<char, 12> digits{};
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < digits.size());
    while (count > 0) {
        append(text, std::string_view(&digits[--count], 1));
    }
}

void prepare_restore_text() {
    const size_t next = current_restore == 0 ? 1 : 0;
    restore_text &text = restore_texts[next];
    text.length = 0;
    append(text, "\x18\x1b[0m");
    if (exit_column > 0) {
        append(text, "\x1b[");
        append_number(text, exit_row);
        append(text, ";");
        append_number(text, exit_column);
        append(text, "H");
    }
    text.modes_length = 0;
    if (switches_cursor) {
        append(text.modes, text.modes_length, cursor_shown);
    }
    if (switches_autowrap) {
        append(text.modes, text.modes_length, autowrap_on);
    }
    append(text.modes, text.modes_length, std::string_view(style_reset.data(), style_reset_length));
    text.fresh_line = exit_fresh_line;
    current_restore = static_cast<sig_atomic_t>(next);
}

} // namespace

// The handlers go in also when there is no terminal: a signal must not leave the swap
// files behind either way.
int open() {
    tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_fd < 0 || ::tcgetattr(tty_fd, &original_modes) != 0 ||
        ::pipe2(event_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        if (tty_fd >= 0) {
            ::close(tty_fd);
        }
        tty_fd = -1;
        install_handlers();
        return -1;
    }
    raw_modes = original_modes;
    raw_modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw_modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_modes.c_cflag |= CS8;
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    set_exit_cursor(0, 0, false);
    install_handlers();
    return tty_fd;
}

void enter_raw_mode(std::string_view question) {
    const signals_held held;
    lent = 0;
    raw_wanted = 1;
    apply_raw(question);
}

void leave_raw_mode() {
    const signals_held held;
    raw_wanted = 0;
    apply_restore(restore_for::a_child);
    lent = 1;
}

void leave_at_end() {
    const signals_held held;
    raw_wanted = 0;
    apply_restore(restore_for::the_end);
    lent = 0;
}

void set_exit_cursor(int column, int row, bool fresh_line) {
    exit_column = column;
    exit_row = row;
    exit_fresh_line = fresh_line;
    prepare_restore_text();
}

void set_cursor_style_reset(std::string_view reset) {
    style_reset_length = std::min(reset.size(), style_reset.size());
    std::memcpy(style_reset.data(), reset.data(), style_reset_length);
    prepare_restore_text();
}

void set_modes(std::string_view enter_alternate, std::string_view leave_alternate, bool autowrap,
               bool cursor_visibility) {
    const auto copy = [](std::array<char, 32> &to, std::string_view from) {
        to.fill('\0');
        std::memcpy(to.data(), from.data(), std::min(from.size(), to.size() - 1));
    };
    copy(enter_alternate_text, enter_alternate);
    copy(leave_alternate_text, leave_alternate);
    switches_autowrap = autowrap;
    switches_cursor = cursor_visibility;
    prepare_restore_text();
}

bool has_alternate_screen() {
    return enter_alternate_text[0] != '\0';
}

void set_ending(ending how) {
    current_ending = static_cast<sig_atomic_t>(how);
}

// Autowrap is given back before the switch and switched off again after it, so that a
// terminal that saves it with the screen (rxvt-unicode, mlterm, kitty, konsole) brings the
// user's setting back when the program leaves.
void enter_alternate_screen() {
    set_ending(ending::leave_alternate_screen); // first, so that a signal leaves it
    const std::string_view autowrap_given_back = switches_autowrap ? autowrap_on : "";
    const std::string_view autowrap_switched = switches_autowrap ? autowrap_off : "";
    write_texts({autowrap_given_back, text_of(enter_alternate_text), autowrap_switched});
}

void leave_alternate_screen(ending then) {
    write_texts({text_of(leave_alternate_text), switches_autowrap ? autowrap_off : ""});
    set_ending(then);
}

int events_fd() {
    return event_pipe[0];
}

events take_events() {
    std::array<char, 64> drained;
    while (::read(event_pipe[0], drained.data(), drained.size()) > 0) {
    }
    const signals_held held;
    const events happened{resized != 0, continued != 0};
    resized = 0;
    continued = 0;
    return happened;
}

void hang_up() {
    leave_raw_mode();
    on_terminating_signal(SIGHUP);
    ::_exit(128 + SIGHUP);
}

} // namespace platform::terminal_device
