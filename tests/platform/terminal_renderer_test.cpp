// The terminal renderer: the bytes it writes for small changes and for the cursor's styles,
// byte for byte, and, through a small terminal emulator, that any sequence of screens comes
// out right, on a screen of the program's own and over the user's screen, where cells the
// program never changed are never written and those it gives back become default blanks.
#include "platform/terminal/terminal_renderer.h"

#include "platform/pc/code_page_437.h"
#include "platform/pc/video.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace {

using platform::terminal_renderer;
using platform::video_state;

constexpr int columns = 80;
constexpr int rows = 25;

void put(video_state &screen, int column, int row, uint8_t c, uint8_t attribute) {
    const size_t at = platform::cell_offset(column, row);
    screen.cells[at] = c;
    screen.cells[at + 1] = attribute;
}

// What the terminal is sent for `screen`, from a renderer started on `start`.
class renderer_fixture : public ::testing::Test {
  protected:
    void start(const video_state &initial, bool cells_on_screen = false) {
        renderer.start_on_user_screen(initial.cells, initial.cursor_column, initial.cursor_row,
                                      cells_on_screen);
    }
    std::string update(const video_state &screen) {
        std::string out;
        renderer.update(screen, out);
        return out;
    }
    terminal_renderer renderer;
};

TEST_F(renderer_fixture, one_changed_cell_is_all_that_is_written) {
    video_state screen = platform::blank_video();
    start(screen);
    put(screen, 10, 5, 'A', 0x1E);
    screen.cursor_column = 11;
    screen.cursor_row = 5;
    // Yellow is BIOS 6 + bright, ANSI 3 bright; BIOS blue 1 is ANSI blue 4.
    EXPECT_EQ(update(screen), "\x1b[5;10H\x1b[0;93;44mA\x1b[3 q\x1b[?25h");
    EXPECT_EQ(update(screen), "");
}

TEST_F(renderer_fixture, the_scan_lines_become_the_terminal_cursor_style) {
    struct shape {
        int start, end;
        std::string_view xterm, linux_console;
    };
    const shape shapes[] = {
        {6, 7, "\x1b[3 q\x1b[?25h", "\x1b[?2c\x1b[?25h"},   // the PC's underline
        {13, 14, "\x1b[3 q\x1b[?25h", "\x1b[?2c\x1b[?25h"}, // a VGA's underline
        {0, 7, "\x1b[1 q\x1b[?25h", "\x1b[?6c\x1b[?25h"},   // a full cell
        {0, 15, "\x1b[1 q\x1b[?25h", "\x1b[?6c\x1b[?25h"},
        {16, 0, "\x1b[?25l", "\x1b[?25l"}, // start below end: hidden
        {7, 6, "\x1b[?25l", "\x1b[?25l"},
        {32, 32, "\x1b[?25l", "\x1b[?25l"}, // below the cell
    };
    for (const shape &s : shapes) {
        for (const bool linux_console : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << s.start << "," << s.end << (linux_console ? " console" : ""));
            terminal_renderer styled(linux_console ? platform::linux_console_cursor_styles
                                                   : platform::xterm_cursor_styles);
            video_state screen = platform::blank_video();
            styled.start_on_user_screen(screen.cells, 1, 1, false);
            screen.cursor_start = s.start;
            screen.cursor_end = s.end;
            std::string out;
            styled.update(screen, out);
            EXPECT_EQ(out, linux_console ? s.linux_console : s.xterm);
            EXPECT_EQ(styled.styled(), s.start <= s.end && s.start < 16);
        }
    }
}

TEST_F(renderer_fixture, a_style_is_sent_when_it_changes_and_kept_while_hidden) {
    video_state screen = platform::blank_video();
    start(screen);
    EXPECT_EQ(update(screen), "\x1b[3 q\x1b[?25h");
    screen.cursor_start = 0; // a block
    EXPECT_EQ(update(screen), "\x1b[1 q");
    screen.cursor_start = 16; // hidden, and shown again as the block it was
    EXPECT_EQ(update(screen), "\x1b[?25l");
    screen.cursor_start = 0;
    EXPECT_EQ(update(screen), "\x1b[?25h");
}

TEST_F(renderer_fixture, runs_of_blanks_are_erased_where_that_is_shorter) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    renderer.start_on_own_screen();
    for (int column = 1; column <= columns; ++column) {
        for (int row = 1; row <= 3; ++row) {
            put(screen, column, row, 'x', 0x1E);
        }
    }
    const struct {
        int first, last, row;
        uint8_t attribute;
        std::string bytes;
    } runs[] = {
        {1, 80, 2, 0x17, "\x1b[2H\x1b[44m\x1b[K"},       // a whole row
        {75, 80, 1, 0x17, "\x1b[1;75H\x1b[44m\x1b[K"},   // the end of a row
        {11, 30, 3, 0x17, "\x1b[3;11H\x1b[44m\x1b[20X"}, // inside a row
        {11, 14, 3, 0x17, "\x1b[3;11H\x1b[44m    "},     // too short to erase
        {40, 80, 25, 0x47, "\x1b[25;40H\x1b[41m\x1b[J"}, // the end of the screen
        {1, 80, 2, 0x1E, "\x1b[2H\x1b[93;44m\x1b[K"},    // in any foreground
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.bytes);
        renderer.forget();
        update(screen); // the terminal shows `screen`, the colours last set grey on black
        video_state changed = screen;
        for (int column = run.first; column <= run.last; ++column) {
            put(changed, column, run.row, ' ', run.attribute);
        }
        std::string out;
        renderer.update(changed, out);
        EXPECT_EQ(out.substr(0, run.bytes.size()), run.bytes);
    }
}

TEST_F(renderer_fixture, cells_given_back_on_the_users_screen_become_default_blanks) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    start(screen);
    const video_state found = screen;
    put(screen, 3, 2, 'A', 0x4E);
    put(screen, 4, 2, 'B', 0x4E);
    EXPECT_EQ(update(screen), "\n\x1b[3G\x1b[0;93;41mAB\x1b[?25l");
    screen = found; // the program puts back what it found: the terminal's blanks
    EXPECT_EQ(update(screen), "\x1b[3G\x1b[m  ");
    EXPECT_EQ(update(screen), "");
    // Drawn again: from the default colours only the colours are set.
    put(screen, 3, 2, 'A', 0x4E);
    EXPECT_EQ(update(screen), "\x1b[3G\x1b[93;41mA");
}

TEST_F(renderer_fixture, on_its_own_screen_every_cell_is_the_programs) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    renderer.start_on_own_screen();
    // The power-on screen is light grey on black, not the terminal's default colours.
    EXPECT_EQ(update(screen), "\x1b[H\x1b[0;37;40m\x1b[J\x1b[?25l");
    EXPECT_EQ(update(screen), "");
    EXPECT_TRUE(renderer.own_screen());
}

TEST_F(renderer_fixture, colours_change_by_the_parts_that_differ) {
    video_state screen = platform::blank_video();
    start(screen);
    screen.cursor_start = 16; // hidden
    screen.cursor_end = 0;
    const uint8_t attributes[] = {0x1E, 0x1F, 0x4F, 0xCF, 0x4F, 0x07, 0x70};
    for (int i = 0; i < 7; ++i) {
        put(screen, 1 + i, 1, 'x', attributes[i]);
    }
    EXPECT_EQ(update(screen), "\x1b[0;93;44mx\x1b[97mx\x1b[41mx\x1b[5mx\x1b[25mx"
                              "\x1b[22;37;40mx\x1b[30;47mx\x1b[?25l");
}

TEST_F(renderer_fixture, glyphs_are_code_page_437_in_utf8) {
    video_state screen = platform::blank_video();
    start(screen);
    screen.cursor_start = 16;
    const uint8_t glyphs[] = {0, 1, 0x0F, 0x7F, 0x82, 0xB0, 0xC9, 0xCD, 0xE3, 0xFF};
    for (int i = 0; i < 10; ++i) {
        put(screen, 1 + i, 1, glyphs[i], 0x17);
    }
    EXPECT_EQ(update(screen), "\x1b[0;37;44m ☺☼⌂é░╔═π\u00a0\x1b[?25l");
}

TEST_F(renderer_fixture, the_cursor_moves_the_short_way) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    start(screen);
    put(screen, 5, 3, 'a', 7);
    put(screen, 10, 3, 'b', 7); // four cells on: forward
    put(screen, 1, 4, 'c', 7);  // next row, column 1: CR LF
    put(screen, 2, 6, 'd', 7);  // two rows straight down
    put(screen, 80, 6, 'e', 7); // same row, far: absolute column
    put(screen, 3, 7, 'f', 7);  // after the last column: the column is not known
    EXPECT_EQ(update(screen),
              "\x1b[3;5H\x1b[0;37;40ma\x1b[4Cb\n\rc\n\nd\x1b[80Ge\n\x1b[3Gf\x1b[?25l");
}

TEST_F(renderer_fixture, known_cells_are_written_again_where_that_is_shorter) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    start(screen, true); // the terminal is known to show the blank screen
    put(screen, 1, 1, 'a', 7);
    put(screen, 3, 1, 'b', 7);
    EXPECT_EQ(update(screen), "\x1b[0;37;40ma b\x1b[?25l");
}

TEST_F(renderer_fixture, cells_not_known_to_show_are_moved_over) {
    video_state screen = platform::blank_video();
    screen.cursor_start = 16;
    start(screen, false);
    put(screen, 1, 1, 'a', 7);
    put(screen, 3, 1, 'b', 7);
    EXPECT_EQ(update(screen), "\x1b[0;37;40ma\x1b[Cb\x1b[?25l");
}

// A terminal with autowrap off, enough of one for what the renderer sends. Its colours are
// the Linux console's, the strictest of the terminals: 90-97 are bold as well, and bold
// stays through 30-37 until 22 or 0.
class emulated_terminal {
  public:
    static constexpr int terminal_default = 0x100; // the terminal's own colours
    struct cell {
        std::string glyph;
        int attribute = -1; // -1: never written
    };

    explicit emulated_terminal(int column, int row) : column_(column), row_(row) {}

    void receive(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            const char c = bytes[i];
            if (c == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                    ++end;
                }
                ASSERT_LT(end, bytes.size());
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (c == '\r') {
                column_ = 1;
                ++i;
            } else if (c == '\n') {
                ASSERT_LT(row_, rows) << "a line feed on the bottom row scrolls";
                ++row_;
                ++i;
            } else {
                size_t length = 1;
                const auto lead = static_cast<uint8_t>(c);
                if (lead >= 0xE0) {
                    length = 3;
                } else if (lead >= 0xC0) {
                    length = 2;
                }
                ASSERT_NE(attribute_, -1) << "text in colours the renderer never set";
                ASSERT_TRUE(column_ >= 1 && column_ <= columns && row_ >= 1 && row_ <= rows);
                cell &target = cells_[static_cast<size_t>((row_ - 1) * columns + column_ - 1)];
                target.glyph = std::string(bytes.substr(i, length));
                target.attribute = attribute_;
                column_ = std::min(column_ + 1, columns);
                i += length;
            }
        }
    }

    const cell &at(int column, int row) const {
        return cells_[static_cast<size_t>((row - 1) * columns + column - 1)];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_shown() const { return cursor_shown_; }

  private:
    // Erased cells take the current colours (BCE); the cursor stays.
    void erase(int column, int row, int count) {
        ASSERT_NE(attribute_, -1) << "erased in colours the renderer never set";
        for (int c = column; c < column + count && c <= columns; ++c) {
            cell &target = cells_[static_cast<size_t>((row - 1) * columns + c - 1)];
            target.glyph = " ";
            target.attribute = attribute_;
        }
    }

    static int bios_colour(int ansi) { return (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2; }

    void control(std::string_view parameters, char final) {
        std::vector<int> numbers{0};
        bool has_numbers = false;
        for (const char c : parameters) {
            if (c == ';') {
                numbers.push_back(0);
            } else if (c >= '0' && c <= '9') {
                numbers.back() = numbers.back() * 10 + (c - '0');
                has_numbers = true;
            }
        }
        const int n = has_numbers && numbers[0] > 0 ? numbers[0] : 1;
        switch (final) {
        case 'H':
            row_ = n;
            column_ = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
            break;
        case 'A':
            row_ -= n;
            break;
        case 'B':
            row_ += n;
            break;
        case 'C':
            column_ += n;
            break;
        case 'D':
            column_ -= n;
            break;
        case 'G':
            column_ = n;
            break;
        case 'm':
            for (const int p : numbers) {
                sgr(p);
            }
            break;
        case 'h':
        case 'l':
            ASSERT_EQ(parameters, "?25");
            cursor_shown_ = final == 'h';
            break;
        case 'X':
            erase(column_, row_, n);
            break;
        case 'K':
            ASSERT_FALSE(has_numbers);
            erase(column_, row_, columns - column_ + 1);
            break;
        case 'J':
            ASSERT_FALSE(has_numbers);
            erase(column_, row_, columns - column_ + 1);
            for (int row = row_ + 1; row <= rows; ++row) {
                erase(1, row, columns);
            }
            break;
        case 'q':
            ASSERT_TRUE(parameters == "1 " || parameters == "3 ") << parameters;
            break;
        default:
            FAIL() << "unexpected control " << final;
        }
    }

    void sgr(int p) {
        if (p == 0) {
            sgr_fg_ = sgr_bg_ = -1;
            blink_ = bold_ = false;
            attribute_ = terminal_default;
            return;
        } else if (p == 5 || p == 25) {
            blink_ = p == 5;
        } else if (p == 22) {
            bold_ = false;
        } else if (p >= 30 && p <= 37) {
            sgr_fg_ = bios_colour(p - 30);
        } else if (p >= 90 && p <= 97) {
            sgr_fg_ = bios_colour(p - 90);
            bold_ = true;
        } else if (p >= 40 && p <= 47) {
            sgr_bg_ = bios_colour(p - 40);
        } else {
            FAIL() << "unexpected SGR " << p;
        }
        attribute_ = sgr_fg_ < 0 || sgr_bg_ < 0
                         ? (sgr_fg_ < 0 && sgr_bg_ < 0 ? terminal_default : -1)
                         : sgr_fg_ | (bold_ ? 8 : 0) | sgr_bg_ << 4 | (blink_ ? 0x80 : 0);
    }

    std::array<cell, columns * rows> cells_;
    int column_;
    int row_;
    int sgr_fg_ = -1;
    int sgr_bg_ = -1;
    bool blink_ = false;
    bool bold_ = false;
    int attribute_ = -1;
    bool cursor_shown_ = true;
};

// Random windows of random glyphs and colours, a random cursor now and then hidden.
void scribble(video_state &screen, std::mt19937 &random) {
    auto number = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int left = number(1, columns);
    const int top = number(1, rows);
    const int right = number(left, std::min(columns, left + number(0, 30)));
    const int bottom = number(top, std::min(rows, top + number(0, 8)));
    const auto attribute = static_cast<uint8_t>(number(0, 255));
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            put(screen, column, row, static_cast<uint8_t>(number(0, 255)),
                number(0, 3) == 0 ? static_cast<uint8_t>(number(0, 255)) : attribute);
        }
    }
    screen.cursor_column = number(1, columns);
    screen.cursor_row = number(1, rows);
    screen.cursor_start = number(0, 3) == 0 ? 16 : 6;
}

// On the user's screen, a cell that holds what it held when the terminal was found shows
// as the terminal had it (never written) or, once the program drew there, as a default
// blank; every other cell, and on the program's own screen every cell, shows as it is.
void expect_shows(const emulated_terminal &terminal, const video_state &screen,
                  const video_state &initial, bool own_screen) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const size_t at = platform::cell_offset(column, row);
            const emulated_terminal::cell &shown = terminal.at(column, row);
            const bool changed = screen.cells[at] != initial.cells[at] ||
                                 screen.cells[at + 1] != initial.cells[at + 1];
            if (!own_screen && !changed) {
                if (shown.attribute >= 0) {
                    ASSERT_EQ(shown.glyph, " ") << "cell " << column << "," << row;
                    ASSERT_EQ(shown.attribute, emulated_terminal::terminal_default)
                        << "cell " << column << "," << row << " given back";
                }
                continue;
            }
            ASSERT_EQ(shown.glyph, platform::glyph_utf8(screen.cells[at]))
                << "cell " << column << "," << row;
            ASSERT_EQ(shown.attribute, screen.cells[at + 1]) << "cell " << column << "," << row;
        }
    }
    if (screen.cursor_visible()) {
        EXPECT_TRUE(terminal.cursor_shown());
        EXPECT_EQ(terminal.column(), screen.cursor_column);
        EXPECT_EQ(terminal.row(), screen.cursor_row);
    } else {
        EXPECT_FALSE(terminal.cursor_shown());
    }
}

TEST_F(renderer_fixture, any_run_of_screens_comes_out_right) {
    for (const bool own_screen : {false, true}) {
        SCOPED_TRACE(own_screen ? "the program's own screen" : "the user's screen");
        std::mt19937 random(own_screen ? 7 : 42);
        const video_state initial = platform::blank_video();
        video_state screen = initial;
        renderer = terminal_renderer{};
        if (own_screen) {
            renderer.start_on_own_screen();
        } else {
            start(initial);
        }
        emulated_terminal terminal(initial.cursor_column, initial.cursor_row);
        for (int round = 0; round < 300; ++round) {
            scribble(screen, random);
            if (round % 5 == 0) { // now and then a window put back as it was found
                for (size_t at = 0; at < 800; ++at) {
                    screen.cells[at] = initial.cells[at];
                }
            }
            terminal.receive(update(screen));
            expect_shows(terminal, screen, initial, own_screen);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_F(renderer_fixture, after_forget_every_cell_of_its_own_screen_is_written_again) {
    video_state screen = platform::blank_video();
    renderer.start_on_own_screen();
    update(screen);
    renderer.forget();
    emulated_terminal terminal(30, 30); // anywhere, even below the screen
    terminal.receive(update(screen));
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            ASSERT_EQ(terminal.at(column, row).attribute, 7) << column << "," << row;
        }
    }
    EXPECT_EQ(update(screen), "");
}

TEST_F(renderer_fixture, after_forget_the_users_cells_stay_and_the_programs_come_again) {
    video_state screen = platform::blank_video();
    start(screen);
    put(screen, 40, 12, 'x', 0x4E);
    update(screen);
    renderer.forget();
    emulated_terminal terminal(1, 1);
    terminal.receive(update(screen));
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const bool drawn = column == 40 && row == 12;
            ASSERT_EQ(terminal.at(column, row).attribute, drawn ? 0x4E : -1)
                << column << "," << row;
        }
    }
}

} // namespace
