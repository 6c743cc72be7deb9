// The terminal front end: shows video memory on the user's terminal and reads its keys.
//
// The screen is the top-left 80 x 25 cells of the terminal. On start the terminal keeps
// what it shows: video memory starts blank in light grey (or, on a Linux virtual console
// whose screen can be read, as that screen), the cursor where the terminal reports it, and
// only cells the program changes are ever written. Before every wait the changes go out
// in one write (terminal_renderer); a program that has changed nothing writes nothing. A
// terminal too small for the cells to be written shows a one-line request to enlarge it,
// and the program waits for that; a resize paints everything again.
#include "platform/pc/front_end.h"

#include "platform/dos/settings_check.h"
#include "platform/pc/abort_hook.h"
#include "platform/pc/console_font.h"
#include "platform/pc/power_on.h"
#include "platform/pc/program_clock.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/video.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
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

// The screen of the Linux virtual console open as `tty`, into `screen`; false where the
// terminal is no virtual console or its screen cannot be read (/dev/vcsaN is often
// readable only by root).
bool read_virtual_console(int tty, video_state &screen) {
    struct stat device {};
    if (::fstat(tty, &device) != 0 || !S_ISCHR(device.st_mode) ||
        ::major(device.st_rdev) != virtual_console_major || ::minor(device.st_rdev) == 0 ||
        ::minor(device.st_rdev) >= 64) {
        return false;
    }
    const std::string path = "/dev/vcsa" + std::to_string(::minor(device.st_rdev));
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
        if (tty_ < 0) {
            return;
        }
        terminal_device::enter_raw_mode();
        video_state &screen = video();
        const bool from_console = read_virtual_console(tty_, screen);
        start_cursor_ = ask_cursor();
        if (start_cursor_ && !from_console) {
            screen.cursor_column = std::clamp(start_cursor_->column, 1, columns);
            screen.cursor_row = std::clamp(start_cursor_->row, 1, rows);
        }
        renderer_.start(screen.cells, start_cursor_ ? start_cursor_->column : 0,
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
    // or after a child process) shows nothing and never waits for a larger terminal; one
    // whose changes lie within the terminal shows them whatever the terminal's size.
    void show() override {
        if (tty_ < 0 || handed_over_ || finished_) {
            return;
        }
        take_events();
        if (untouched()) {
            return;
        }
        while (!renderer_.fits(video(), width_, height_)) {
            wait_for_enlargement();
        }
        paint();
    }

    bool next_key(key_event &key, bool wait) override {
        if (tty_ < 0) {
            if (wait) {
                no_terminal();
            }
            return false;
        }
        for (;;) {
            if (decoder_.incomplete() && escape_timed_out()) {
                decoder_.flush();
            }
            if (decoder_.next(key)) {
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

    // The wait ends when the program's clock says, so that waits in a row keep time.
    void sleep_ms(uint32_t milliseconds) override {
        const steady::time_point deadline = clock_.wait(milliseconds);
        show();
        for (int left = milliseconds_until(deadline); left > 0;
             left = milliseconds_until(deadline)) {
            pollfd events{terminal_device::events_fd(), POLLIN, 0};
            if (::poll(&events, 1, left) > 0 && tty_ >= 0) {
                show();
            }
        }
    }

    void bell() override {
        if (tty_ >= 0) {
            write_all(tty_, "\a");
        }
    }

    bool stdin_is_keyboard() override { return ::isatty(STDIN_FILENO) == 1; }

    bool read_stdin_line(std::string &line) override {
        line.clear();
        bool any = false;
        for (int c = std::getchar(); c != EOF; c = std::getchar()) {
            any = true;
            if (c == '\n') {
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return any;
    }

    void hand_over() override {
        if (tty_ < 0) {
            return;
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
        terminal_device::enter_raw_mode();
        handed_over_ = false;
        const auto at = ask_cursor();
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

    // The speaker's device is chosen when the program first sounds it, so that a program
    // that never does opens no device and writes no file.
    void sound(uint16_t hertz) override {
        if (!speaker_chosen_) {
            speaker_chosen_ = true;
            speaker_ = choose_speaker(std::getenv("TEXTWIN_SOUND"), tty_);
        }
        if (speaker_.device) {
            speaker_.device->sound(hertz, clock_.now_us());
        }
    }

    // The speaker plays out and closes; why it could not sound is told once the terminal
    // is the shell's again.
    void finish(int /*status*/) override {
        speaker_.device.reset();
        restore_terminal();
        if (!speaker_.problem.empty()) {
            std::fprintf(stderr, "%s\n", speaker_.problem.c_str());
            speaker_.problem.clear();
        }
    }

  private:
    struct position {
        int column;
        int row;
    };

    // The cursor stays where the program left it, on a fresh line when it is inside one, so
    // that the shell goes on below what the program wrote. A program that has put back every
    // cell it changed (a message shown and taken away) leaves the cursor where the terminal
    // had it, on the next line when the program moved its cursor. A terminal still too small
    // keeps its request: the end does not wait for a resize.
    void restore_terminal() {
        if (tty_ < 0 || finished_ || handed_over_) {
            return;
        }
        take_events();
        if (!untouched() && renderer_.fits(video(), width_, height_)) {
            paint();
        }
        finished_ = true;
        if (!untouched() && start_cursor_ && video().cells == start_.cells) {
            const bool moved = video().cursor_column != start_.cursor_column ||
                               video().cursor_row != start_.cursor_row;
            terminal_device::set_exit_cursor(start_cursor_->column, start_cursor_->row, moved);
        }
        terminal_device::leave_at_end();
    }

    // Asks the terminal where its cursor is; keys typed meanwhile are kept.
    std::optional<position> ask_cursor() {
        write_all(tty_, "\x1b[6n");
        std::string input;
        const steady::time_point deadline =
            steady::now() + std::chrono::milliseconds(cursor_report_timeout_ms);
        for (;;) {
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
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            terminal_device::hang_up();
        }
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
    // program has it now, and a signal clears the screen once the program has covered all
    // of it.
    void paint() {
        output_.clear();
        if (clear_first_) {
            output_ += "\x1b[0m\x1b[H\x1b[2J";
            clear_first_ = false;
        }
        renderer_.update(video(), output_);
        if (output_.empty()) {
            return;
        }
        write_all(tty_, output_);
        const int column = std::clamp(video().cursor_column, 1, columns);
        terminal_device::set_exit_cursor(column, std::clamp(video().cursor_row, 1, rows),
                                         column != 1);
        terminal_device::set_clear_at_signal_end(renderer_.covers_screen());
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

    // A resize or a continue after a stop: what the terminal shows is no longer known.
    void take_events() {
        const terminal_device::events happened = terminal_device::take_events();
        if (happened.resized) {
            learn_size();
            clear_first_ = true;
        }
        if (happened.resized || happened.continued) {
            renderer_.forget();
        }
    }

    // Asks for a larger terminal and waits until it is; keys typed meanwhile are kept.
    void wait_for_enlargement() {
        std::string request = "\x1b[0m\x1b[H\x1b[2J";
        std::string text = "Please enlarge the terminal to 80 x 25 (it is " +
                           std::to_string(width_) + " x " + std::to_string(height_) + ").";
        text.resize(std::min<size_t>(text.size(), static_cast<size_t>(width_)));
        write_all(tty_, request + text);
        renderer_.forget();
        clear_first_ = true;
        std::array<pollfd, 2> watched{
            {{tty_, POLLIN, 0}, {terminal_device::events_fd(), POLLIN, 0}}};
        while (::poll(watched.data(), watched.size(), -1) < 0 && errno == EINTR) {
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            read_input();
        }
        if (watched[1].revents & POLLIN) {
            take_events();
        }
    }

    [[noreturn]] static void no_terminal() {
        std::fputs("The program needs a terminal to read keys from.\n", stderr);
        run_abort_cleanup();
        std::exit(1);
    }

    int tty_;
    program_clock clock_;
    speaker_choice speaker_;
    bool speaker_chosen_ = false;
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
    bool clear_first_ = false;
    // A cursor position report was asked for and has not come yet.
    bool report_overdue_ = false;
    bool handed_over_ = false;
    bool finished_ = false;
    int width_ = columns;
    int height_ = rows;
};

} // namespace

front_end &active_front_end() {
    return terminal_front_end::instance();
}

} // namespace platform

// Nothing of a program calls into the terminal front end: the link options of its archive
// name this plain C symbol, so that the linker takes this file, and with it the
// definition of `active_front_end` above, all the same.
extern "C" const char textwin_terminal_front_end = 1;
