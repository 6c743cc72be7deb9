// The terminal front end: shows video memory on the user's terminal and reads its keys.
//
// The screen is the top-left 80 x 25 cells of the terminal. Nothing is known of the
// terminal's cells until they are written. A program on the window library makes the whole
// screen its own (`use_whole_screen`, from init_window; and a child process gets the
// program's screen): it draws on the terminal's alternate screen, and the end of the
// program, however it comes, gives the user's screen, colours and cursor back. On the
// Linux console, which has no alternate screen, the screen is cleared instead, at the
// start and in the terminal's own colours at the end. Other programs (fontload) draw over
// the user's screen: video memory starts blank in light grey (or, on a Linux virtual
// console whose screen can be read, as that screen), the cursor where the terminal reports
// it, and only cells the program changes are written; cells it gives back become blanks in
// the terminal's default colours. Before every wait the changes go out in one write
// (terminal_renderer); a program that has changed nothing writes nothing. A terminal too
// small for the cells to be written shows a one-line request to enlarge it, on a screen of
// its own, while the program's clock goes on and keys typed meanwhile are dropped; a
// resize paints everything again.
#include "platform/pc/front_end.h"

#include "platform/dos/settings_check.h"
#include "platform/pc/abort_hook.h"
#include "platform/pc/code_page_437.h"
#include "platform/pc/console_font.h"
#include "platform/pc/device_faults.h"
#include "platform/pc/power_on.h"
#include "platform/pc/program_clock.h"
#include "platform/pc/quoted_text.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/video.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
// A lone ESC is the Esc key once this long passes without the rest of a sequence.
// Terminals send a sequence in one write, so its bytes arrive together; the wait only has
// to cover a slow line, and must not make Esc feel slow.
constexpr int escape_timeout_ms = 40;
// How long the terminal gets to report its cursor; a terminal that never answers costs
// this once at start.
constexpr int cursor_report_timeout_ms = 500;
// The major device number of the Linux virtual consoles.
constexpr unsigned virtual_console_major = 4;

using steady = std::chrono::steady_clock;

int milliseconds_until(steady::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// The answer to a request for the cursor's style (DECRQSS for DECSCUSR), ESC P 1 $ r
// style SP q ESC \, somewhere in `input`.
struct style_report {
    size_t begin;
    size_t length;
    std::string style;
};

std::optional<style_report> find_style_report(std::string_view input) {
    constexpr std::string_view lead = "\x1bP1$r";
    constexpr std::string_view tail = " q\x1b\\";
    const size_t begin = input.find(lead);
    if (begin == std::string_view::npos) {
        return std::nullopt;
    }
    size_t end = begin + lead.size();
    while (end < input.size() && end - begin < 8 && input[end] >= '0' && input[end] <= '9') {
        ++end;
    }
    if (end == begin + lead.size() || input.substr(end, tail.size()) != tail) {
        return std::nullopt;
    }
    return style_report{begin, end + tail.size() - begin,
                        std::string(input.substr(begin + lead.size(), end - begin - lead.size()))};
}

// A request the terminal turned down (ESC P 0 $ r ESC \), which tells only that it knows
// the request, not the style.
constexpr std::string_view style_refused = "\x1bP0$r\x1b\\";

// A cursor position report, ESC [ row ; column R, somewhere in `input`.
struct cursor_report {
    size_t begin;
    size_t length;
    int column;
    int row;
};

std::optional<cursor_report> find_cursor_report(std::string_view input) {
    for (size_t begin = input.find("\x1b["); begin != std::string_view::npos;
         begin = input.find("\x1b[", begin + 1)) {
        int numbers[2] = {0, 0};
        int which = 0;
        bool digits = false;
        for (size_t i = begin + 2; i < input.size(); ++i) {
            const char c = input[i];
            if (c >= '0' && c <= '9' && numbers[which] < 10000) {
                numbers[which] = numbers[which] * 10 + (c - '0');
                digits = true;
            } else if (c == ';' && which == 0 && digits) {
                which = 1;
                digits = false;
            } else if (c == 'R' && which == 1 && digits) {
                return cursor_report{begin, i + 1 - begin, numbers[1], numbers[0]};
            } else {
                break;
            }
        }
    }
    return std::nullopt;
}

// The number of the Linux virtual console open as `tty`, 0 when it is none.
unsigned virtual_console_number(int tty) {
    struct stat device {};
    if (::fstat(tty, &device) != 0 || !S_ISCHR(device.st_mode) ||
        ::major(device.st_rdev) != virtual_console_major || ::minor(device.st_rdev) >= 64) {
        return 0;
    }
    return ::minor(device.st_rdev);
}

const char needs_a_terminal[] = "The program needs a terminal to show its screen and read keys.";

// The screen is drawn in UTF-8. The locale tells the terminal's character set, LC_ALL before
// LC_CTYPE before LANG, an empty one counting as unset; where none is set at all, nothing
// tells it, and UTF-8 is taken, as terminals have it today. A name that says UTF-8 is taken
// at its word, installed or not ("UTF-8" as ssh passes it on from some systems), which
// spares loading the locale at every start; any other is asked for its character set. The
// refusal quotes the name, which anyone who starts the program may have set.
bool names_utf8(std::string_view name) {
    std::string lower(name);
    for (char &c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

std::optional<std::string> locale_refusal() {
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name || names_utf8(name)) {
        return std::nullopt;
    }
    std::string charset;
    if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, locale_t{})) {
        charset = ::nl_langinfo_l(CODESET, locale);
        ::freelocale(locale);
    }
    if (charset == "UTF-8") {
        return std::nullopt;
    }
    return "The locale \"" + quoted_for_terminal(name) + "\"" +
           (charset.empty() ? std::string() : " (character set " + charset + ")") +
           " is not UTF-8, and the program draws its screen in UTF-8: set LANG=C.UTF-8 (or "
           "another UTF-8 locale) and start it again.";
}

// The screen of the Linux virtual console open as `tty`, into `screen`; false where the
// terminal is no virtual console or its screen cannot be read (/dev/vcsaN is often
// readable only by root).
bool read_virtual_console(int tty, video_state &screen) {
    const unsigned console = virtual_console_number(tty);
    if (console == 0) {
        return false;
    }
    const std::string path = "/dev/vcsa" + std::to_string(console);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A header of lines, columns, cursor column and row, then character and attribute of
    // each cell, row after row.
    std::array<uint8_t, 4> header{};
    std::string cells;
    bool read_all = ::pread(fd, header.data(), header.size(), 0) == 4;
    if (read_all) {
        cells.resize(2u * header[0] * header[1]);
        read_all = ::pread(fd, cells.data(), cells.size(), 4) == static_cast<ssize_t>(cells.size());
    }
    ::close(fd);
    if (!read_all) {
        return false;
    }
    const int console_columns = header[1];
    for (int row = 0; row < std::min<int>(rows, header[0]); ++row) {
        for (int column = 0; column < std::min(columns, console_columns); ++column) {
            const size_t from = 2u * static_cast<size_t>(row * console_columns + column);
            const size_t to = 2u * static_cast<size_t>(row * columns + column);
            screen.cells[to] = static_cast<uint8_t>(cells[from]);
            screen.cells[to + 1] = static_cast<uint8_t>(cells[from + 1]);
        }
    }
    screen.cursor_column = std::clamp(header[2] + 1, 1, columns);
    screen.cursor_row = std::clamp(header[3] + 1, 1, rows);
    return true;
}

class terminal_front_end final : public front_end {
  public:
    terminal_front_end() : tty_(terminal_device::open()) {
        // Also without a terminal: the speaker plays out at the end.
        std::atexit([] { instance().finish(0); });
        as_found_ = video();
        if (tty_ < 0) {
            return;
        }
        if (auto refusal = locale_refusal()) {
            refusal_ = std::move(*refusal);
            tty_ = -1; // the terminal stays as it is
            return;
        }
        terminal_capabilities capabilities;
        if (!describe_terminal(capabilities)) {
            tty_ = -1; // the terminal stays as it is
            return;
        }
        renderer_ = terminal_renderer(std::move(capabilities));
        learn_size();
    }

    // The user's screen as the program finds it, looked at when the program first needs it
    // (its console, a key, a wait, its end): on a Linux console its cells, and the cursor and
    // its style as the terminal reports them. A program whose first act is a child process
    // never draws on the user's screen; it asks once the child is done (take_back), in the
    // question it must ask then anyway.
    void find_user_screen() override {
        if (looked_ || tty_ < 0) {
            return;
        }
        looked_ = true;
        video_state &screen = video();
        const bool from_console = read_virtual_console(tty_, screen);
        const bool style = !linux_console_;
        terminal_device::enter_raw_mode(cursor_question(style));
        start_cursor_ = cursor_answer(style);
        if (start_cursor_ && !from_console) {
            screen.cursor_column = std::clamp(start_cursor_->column, 1, columns);
            screen.cursor_row = std::clamp(start_cursor_->row, 1, rows);
        }
        renderer_.start_on_user_screen(screen.cells, start_cursor_ ? start_cursor_->column : 0,
                                       start_cursor_ ? start_cursor_->row : 0, from_console);
        learn_size();
        start_ = screen;
        as_found_ = screen;
    }

    static terminal_front_end &instance() {
        // Never destroyed: the handlers and exit work with it until the very end. The
        // settings are checked before the terminal is touched.
        static terminal_front_end *const front = (check_settings(), new terminal_front_end());
        return *front;
    }

    // A program that has changed nothing since the terminal was found as it is (at the start,
    // or after a child process) shows nothing and never asks for a larger terminal.
    void show() override {
        if (handed_over_ || finished_) {
            return;
        }
        find_user_screen();
        if (tty_ < 0) {
            if (!untouched()) {
                refuse();
            }
            return;
        }
        take_events();
        if (untouched()) {
            return;
        }
        if (whole_screen_ && !renderer_.own_screen()) {
            enter_own_screen();
        }
        const terminal_renderer::size needed = renderer_.needed(video());
        if (needed.columns > width_ || needed.rows > height_) {
            ask_for_enlargement(needed);
            return;
        }
        if (request_shown_) {
            take_request_away();
        }
        paint();
    }

    bool next_key(key_event &key, bool wait) override {
        if (tty_ < 0) {
            if (wait) {
                refuse();
            }
            return false;
        }
        find_user_screen();
        for (;;) {
            if (decoder_.incomplete() && escape_timed_out()) {
                decoder_.flush();
            }
            if (decoder_.next(key)) {
                cells_at_last_key_ = video().cells;
                return true;
            }
            int timeout = wait ? -1 : 0;
            if (decoder_.incomplete() && wait) {
                timeout =
                    milliseconds_until(last_input_ + std::chrono::milliseconds(escape_timeout_ms));
            }
            std::array<pollfd, 2> watched{
                {{tty_, POLLIN, 0}, {terminal_device::events_fd(), POLLIN, 0}}};
            const int ready = ::poll(watched.data(), watched.size(), timeout);
            if (ready < 0 && errno != EINTR) {
                return false;
            }
            if (watched[1].revents & POLLIN) {
                show();
            }
            if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                read_input();
            } else if (ready == 0 && !wait && !(decoder_.incomplete() && escape_timed_out())) {
                return false;
            }
        }
    }

    // The wait ends when the program's clock says, so that waits in a row keep time, also
    // while the terminal is too small; keys typed then are dropped.
    void sleep_ms(uint32_t milliseconds) override {
        const steady::time_point deadline = clock_.wait(milliseconds);
        show();
        for (int left = milliseconds_until(deadline); left > 0;
             left = milliseconds_until(deadline)) {
            std::array<pollfd, 2> watched{{{terminal_device::events_fd(), POLLIN, 0},
                                           {request_shown_ ? tty_ : -1, POLLIN, 0}}};
            if (::poll(watched.data(), watched.size(), left) > 0 && tty_ >= 0) {
                if (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    read_input();
                }
                show();
            }
        }
    }

    void bell() override {
        if (tty_ >= 0) {
            write_all(tty_, "\a");
        }
    }

    void use_whole_screen() override { whole_screen_ = true; }

    bool shows_screen() override { return tty_ >= 0 && !request_shown_; }

    // The child draws on the program's screen: what it writes is the program's output, and
    // the user's screen stays as it was.
    void hand_over() override {
        if (tty_ < 0) {
            refuse();
        }
        if (!looked_) {
            looked_ = true;
            style_asked_after_child_ = true;
            terminal_device::enter_raw_mode(); // the child gets the modes as they were
        }
        whole_screen_ = true;
        if (!renderer_.own_screen()) {
            enter_own_screen();
        }
        handed_over_ = true;
        terminal_device::leave_raw_mode();
    }

    // What the child left on the screen cannot be read back: video memory is blank and the
    // cursor where the terminal has it. The terminal keeps what the child left until the
    // program changes something; then every cell is written.
    void take_back() override {
        blank_video_cells();
        if (tty_ < 0) {
            return;
        }
        handed_over_ = false;
        const bool style = style_asked_after_child_ && !linux_console_;
        style_asked_after_child_ = false;
        terminal_device::enter_raw_mode(cursor_question(style));
        const auto at = cursor_answer(style);
        if (at) {
            video().cursor_column = std::clamp(at->column, 1, columns);
            video().cursor_row = std::clamp(at->row, 1, rows);
        }
        renderer_.forget();
        learn_size();
        as_found_ = video();
        start_cursor_.reset(); // the screen is the child's now, not the one the program found
        terminal_device::set_exit_cursor(0, 0, at && at->column != 1);
    }

    void load_font(std::span<const uint8_t> glyphs, int bytes_per_glyph, int /*block*/, int first,
                   int count) override {
        if (tty_ >= 0) {
            load_console_font(tty_, glyphs, bytes_per_glyph, first, count);
        }
    }

    uint64_t program_time_us() override { return clock_.now_us(); }
    int terminal_fd() override { return tty_; }

    // The speaker plays out and closes; why a device failed is told once the terminal is
    // the shell's again. A program that fails on a screen of its own leaves the line its
    // cursor is on, its message, below the user's lines, which its screen no longer covers:
    // a message the user has not answered with a key. A line the user has seen and answered
    // (a frame's "HIT ANY KEY") is the program's screen, not a message for the user's.
    void finish(int status) override {
        end_speaker();
        const bool on_own_screen = tty_ >= 0 && !finished_ && renderer_.own_screen();
        restore_terminal();
        if (on_own_screen && status != 0 && cursor_row_unanswered()) {
            repeat_cursor_row();
        }
        tell_device_faults();
    }

  private:
    struct position {
        int column;
        int row;
    };

    // What the terminal offers, from its description; false where it cannot show the
    // screen (the refusal then says why). The device is told which modes it switches.
    bool describe_terminal(terminal_capabilities &capabilities) {
        const char *off = std::getenv("TEXTWIN_TERMINAL_OFF");
        terminal_description description =
            read_terminal_description(std::getenv("TERM"), off ? off : "");
        if (!description.refusal.empty()) {
            refusal_ = std::move(description.refusal);
            return false;
        }
        capabilities = std::move(description.capabilities);
        if (virtual_console_number(tty_) != 0) {
            capabilities = linux_console_capabilities();
        }
        // tmux, whatever description its panes are given, repeats only ASCII glyphs right.
        capabilities.repeat_only_ascii = std::getenv("TMUX") != nullptr;
        linux_console_ = capabilities.linux_console;
        terminal_device::set_modes(capabilities.enter_alternate, capabilities.leave_alternate,
                                   capabilities.autowrap, capabilities.cursor_visibility);
        return true;
    }

    // The terminal has no alternate screen: the program's own screen is the terminal's,
    // cleared.
    bool clears_for_own_screen() const {
        return linux_console_ || !terminal_device::has_alternate_screen();
    }

    [[noreturn]] void refuse() {
        std::fprintf(stderr, "%s\n", refusal_.c_str());
        run_abort_cleanup();
        std::exit(1);
    }

    // On the user's screen the cursor stays where the program left it, on a fresh line when
    // it is inside one, so that the shell goes on below what the program wrote. A program
    // that has put back every cell it changed (a message shown and taken away) leaves the
    // cursor where the terminal had it, on the next line when the program moved its cursor.
    // A screen of the program's own is simply given up.
    void restore_terminal() {
        if (tty_ < 0 || finished_ || handed_over_) {
            return;
        }
        take_events();
        if (request_on_alternate_) {
            take_request_away(); // the user's screen, and the cursor below the program's line
        }
        if (!renderer_.own_screen() && !request_shown_ && !untouched()) {
            const terminal_renderer::size needed = renderer_.needed(video());
            if (needed.columns <= width_ && needed.rows <= height_) {
                paint();
            }
        }
        finished_ = true;
        if (!renderer_.own_screen() && !untouched() && start_cursor_ &&
            video().cells == start_.cells) {
            const bool moved = video().cursor_column != start_.cursor_column ||
                               video().cursor_row != start_.cursor_row;
            terminal_device::set_exit_cursor(start_cursor_->column, start_cursor_->row, moved);
        }
        terminal_device::leave_at_end();
    }

    // Whether the cursor's row has changed since the last key was read (or no key was).
    bool cursor_row_unanswered() {
        if (!cells_at_last_key_) {
            return true;
        }
        const size_t begin = cell_offset(1, std::clamp(video().cursor_row, 1, rows));
        const size_t end = begin + 2 * columns;
        return !std::equal(video().cells.begin() + begin, video().cells.begin() + end,
                           cells_at_last_key_->begin() + begin);
    }

    void repeat_cursor_row() {
        const int row = std::clamp(video().cursor_row, 1, rows);
        std::string line;
        for (int column = 1; column <= columns; ++column) {
            line += glyph_utf8(video().cells[cell_offset(column, row)]);
        }
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) {
            return;
        }
        line = line.substr(first, line.find_last_not_of(' ') + 1 - first);
        write_all(tty_, line + "\r\n");
    }

    // The alternate screen, or on the Linux console the screen cleared: blank in the
    // terminal's default colours either way.
    void enter_own_screen() {
        if (clears_for_own_screen()) {
            terminal_device::set_ending(terminal_device::ending::clear_screen);
            write_all(tty_, "\x1b[0m\x1b[H\x1b[2J");
        } else {
            terminal_device::enter_alternate_screen();
        }
        renderer_.start_on_own_screen();
    }

    // The question where the terminal's cursor is, with `style` also what its cursor's style
    // is; it goes out with the switch to raw mode.
    static std::string_view cursor_question(bool style) {
        return style ? "\x1bP$q q\x1b\\\x1b[6n" : "\x1b[6n";
    }

    // The answer to `cursor_question(style)`: a terminal answers in order, so an answer to
    // the style that has not come before the position never comes. Keys typed meanwhile are
    // kept.
    std::optional<position> cursor_answer(bool style) {
        std::string input;
        const steady::time_point deadline =
            steady::now() + std::chrono::milliseconds(cursor_report_timeout_ms);
        for (;;) {
            if (const auto answer = style ? find_style_report(input) : std::nullopt) {
                own_style_ = "\x1b[" + answer->style + " q";
                renderer_.take_xterm_cursor_styles();
                input.erase(answer->begin, answer->length);
            } else if (const size_t refused = input.find(style_refused);
                       style && refused != std::string::npos) {
                input.erase(refused, style_refused.size());
            }
            if (const auto report = find_cursor_report(input)) {
                decoder_.feed(std::string_view(input).substr(0, report->begin));
                decoder_.feed(std::string_view(input).substr(report->begin + report->length));
                return position{report->column, report->row};
            }
            pollfd readable{tty_, POLLIN, 0};
            const int left = milliseconds_until(deadline);
            if (left == 0 || ::poll(&readable, 1, left) <= 0) {
                break;
            }
            std::array<char, 256> bytes;
            const ssize_t got = ::read(tty_, bytes.data(), bytes.size());
            if (got <= 0) {
                break;
            }
            input.append(bytes.data(), static_cast<size_t>(got));
        }
        decoder_.feed(input);
        report_overdue_ = true;
        return std::nullopt;
    }

    void read_input() {
        std::array<char, 1024> bytes;
        const ssize_t got = ::read(tty_, bytes.data(), bytes.size());
        if (got > 0) {
            std::string_view input(bytes.data(), static_cast<size_t>(got));
            // A report that came after its time is not typed by the user.
            const auto report = report_overdue_ ? find_cursor_report(input) : std::nullopt;
            if (report) {
                decoder_.feed(input.substr(0, report->begin));
                input.remove_prefix(report->begin + report->length);
                report_overdue_ = false;
            }
            decoder_.feed(input);
            last_input_ = steady::now();
            if (request_shown_) {
                decoder_.discard(); // typed at a screen the user could not see
            }
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            terminal_device::hang_up();
        }
    }

    // Keys typed and not read yet, while the request to enlarge the terminal showed.
    void drop_typed_keys() {
        pollfd readable{tty_, POLLIN, 0};
        while (::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
            std::array<char, 1024> bytes;
            if (::read(tty_, bytes.data(), bytes.size()) <= 0) {
                break;
            }
        }
        decoder_.discard();
    }

    // Whether video memory and the cursor are still as the terminal was found; the first
    // change ends that for good (until the next child process).
    bool untouched() {
        if (as_found_ && !same_screen(*as_found_, video())) {
            as_found_.reset();
        }
        return as_found_.has_value();
    }

    static bool same_screen(const video_state &a, const video_state &b) {
        return a.cells == b.cells && a.cursor_column == b.cursor_column &&
               a.cursor_row == b.cursor_row && a.cursor_start == b.cursor_start &&
               a.cursor_end == b.cursor_end;
    }

    // Sends the changes in one write. The end of the program leaves the cursor where the
    // program has it now; a cursor style set means the terminal's own must come back.
    void paint() {
        output_.clear();
        if (clear_first_) {
            output_ += "\x1b[0m\x1b[H\x1b[2J";
            renderer_.start_on_own_screen();
            clear_first_ = false;
        }
        renderer_.update(video(), output_);
        if (output_.empty()) {
            return;
        }
        if (renderer_.styled() && !style_reset_prepared_) {
            terminal_device::set_cursor_style_reset(
                own_style_ ? std::string_view(*own_style_)
                           : renderer_.capabilities().cursor_styles->terminal_own);
            style_reset_prepared_ = true;
        }
        write_all(tty_, output_);
        const int column = std::clamp(video().cursor_column, 1, columns);
        terminal_device::set_exit_cursor(column, std::clamp(video().cursor_row, 1, rows),
                                         column != 1);
    }

    bool escape_timed_out() const {
        return steady::now() - last_input_ >= std::chrono::milliseconds(escape_timeout_ms);
    }

    void learn_size() {
        winsize size{};
        if (::ioctl(tty_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            width_ = columns; // a terminal that does not tell its size is taken as large enough
            height_ = rows;
            return;
        }
        width_ = size.ws_col;
        height_ = size.ws_row;
    }

    // A resize or a continue after a stop: what the terminal shows is no longer known. A
    // screen of the program's own is cleared and painted whole; on the user's screen the
    // cells the program drew are written again.
    void take_events() {
        const terminal_device::events happened = terminal_device::take_events();
        if (happened.resized) {
            learn_size();
        }
        if (happened.resized || happened.continued) {
            renderer_.forget();
            clear_first_ = renderer_.own_screen();
            request_size_ = {0, 0}; // a request that shows is written again
        }
    }

    // Asks for a larger terminal, on a screen of the program's own: the user's screen stays
    // untouched beneath it.
    void ask_for_enlargement(terminal_renderer::size needed) {
        if (request_shown_ && request_size_.columns == width_ && request_size_.rows == height_) {
            return;
        }
        if (!renderer_.own_screen() && !request_shown_) {
            if (clears_for_own_screen()) {
                whole_screen_ = true;
                enter_own_screen();
            } else {
                terminal_device::enter_alternate_screen();
                request_on_alternate_ = true;
            }
        }
        std::string text = "Please enlarge the terminal to " + std::to_string(needed.columns) +
                           " x " + std::to_string(needed.rows) + " (it is " +
                           std::to_string(width_) + " x " + std::to_string(height_) + ").";
        text.resize(std::min<size_t>(text.size(), static_cast<size_t>(width_)));
        write_all(tty_, "\x1b[0m\x1b[H\x1b[2J\x1b[?25l" + text);
        if (renderer_.own_screen()) {
            renderer_.forget();
            clear_first_ = true;
        }
        request_shown_ = true;
        request_size_ = {width_, height_};
        drop_typed_keys();
    }

    void take_request_away() {
        if (request_on_alternate_) {
            terminal_device::leave_alternate_screen(terminal_device::ending::on_user_screen);
            request_on_alternate_ = false;
            renderer_.forget();
        }
        request_shown_ = false;
        drop_typed_keys();
    }

    int tty_;
    std::string refusal_ = needs_a_terminal;
    // The user's screen has been looked at (or the program's first act gave it up); the
    // cursor's style is still to be asked for, after the first child.
    bool looked_ = false;
    bool style_asked_after_child_ = false;
    bool linux_console_ = false;
    // How the terminal's own cursor style is set again, where it told it.
    std::optional<std::string> own_style_;
    program_clock clock_;
    terminal_renderer renderer_;
    key_decoder decoder_;
    steady::time_point last_input_ = steady::now();
    std::string output_;
    // The screen and the cursor as the program found them at its start, and where the
    // terminal had its cursor then (while no child process has run since).
    video_state start_{};
    std::optional<position> start_cursor_;
    // The screen as the terminal was last found (at the start or after a child process),
    // while the program has changed nothing since.
    std::optional<video_state> as_found_;
    // The program draws the whole screen (it started the window library or ran a child).
    bool whole_screen_ = false;
    // A screen of the program's own must be cleared before the next paint.
    bool clear_first_ = false;
    bool style_reset_prepared_ = false;
    // The request to enlarge the terminal shows, for a terminal of this size, and on the
    // alternate screen over the user's screen.
    bool request_shown_ = false;
    terminal_renderer::size request_size_{0, 0};
    bool request_on_alternate_ = false;
    // A cursor position report was asked for and has not come yet.
    bool report_overdue_ = false;
    bool handed_over_ = false;
    bool finished_ = false;
    // Video memory when the program last read a key.
    std::optional<decltype(video_state::cells)> cells_at_last_key_;
    int width_ = columns;
    int height_ = rows;
};

} // namespace

front_end &terminal_screen() {
    return terminal_front_end::instance();
}

} // namespace platform
