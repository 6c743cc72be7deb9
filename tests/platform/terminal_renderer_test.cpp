// The terminal renderer: the bytes it writes for small changes and for the cursor's styles,
// byte for byte, and, through a small terminal emulator, that any sequence of screens comes
// out right, on a screen of the program's own and over the user's screen, where cells the
// program never changed are never written and those it gives back become default blanks.
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminfo.h"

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
    // Every pair of start and end scan line, a row for each end and a column for each
    // start: B a block, U an underline, . hidden. The shape is a block from the top half of
    // the cell (8 lines, 16 where it ends lower), an underline below; a start below the end
    // or below the cell hides the cursor.
    const std::string_view by_end[16] = {
        "B...............", "BB..............", "BBB.............", "BBBB............",
        "BBBBU...........", "BBBBUU..........", "BBBBUUU.........", "BBBBUUUU........",
        "BBBBBBBBU.......", "BBBBBBBBUU......", "BBBBBBBBUUU.....", "BBBBBBBBUUUU....",
        "BBBBBBBBUUUUU...", "BBBBBBBBUUUUUU..", "BBBBBBBBUUUUUUU.", "BBBBBBBBUUUUUUUU",
    };
    const auto expected = [&by_end](int start, int end) {
        return start >= 16 ? '.' : end >= 16 ? (start < 8 ? 'B' : 'U') : by_end[end][start];
    };
    for (const bool linux_console : {false, true}) {
        const auto capabilities =
            linux_console ? platform::linux_console_capabilities() : platform::xterm_capabilities();
        const std::string block = linux_console ? "\x1b[?6c\x1b[?25h" : "\x1b[1 q\x1b[?25h";
        const std::string underline = linux_console ? "\x1b[?2c\x1b[?25h" : "\x1b[3 q\x1b[?25h";
        for (int start = 0; start < 32; ++start) {
            for (int end = 0; end < 32; ++end) {
                SCOPED_TRACE(testing::Message()
                             << start << "," << end << (linux_console ? " console" : ""));
                terminal_renderer styled(capabilities);
                video_state screen = platform::blank_video();
                styled.start_on_user_screen(screen.cells, 1, 1, false);
                screen.cursor_start = start;
                screen.cursor_end = end;
                std::string out;
                styled.update(screen, out);
                const char shape = expected(start, end);
                EXPECT_EQ(out, shape == 'B' ? block : shape == 'U' ? underline : "\x1b[?25l");
                EXPECT_EQ(styled.styled(), shape != '.');
            }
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

// A terminal with autowrap off, enough of one for what the renderer sends, and only what a
// terminal with `offers` understands: any other sequence fails the test. Its colours are
// the Linux console's, the strictest of the terminals: 90-97 are bold as well, and bold
// stays through 30-37 until 22 or 0. Erased cells take the current colours with bce and
// the terminal's own without. Without colour a cell's attribute is its bold, underline,
// reverse and blink (`monochrome`).
class emulated_terminal {
  public:
    static constexpr int terminal_default = 0x100; // the terminal's own colours
    static constexpr int monochrome = 0x200;
    enum : int { bold = 1, underline = 2, reverse = 4, blinking = 8 };
    struct cell {
        std::string glyph;
        int attribute = -1; // -1: never written
    };

    explicit emulated_terminal(int column, int row,
                               platform::terminal_capabilities offers = full_terminal())
        : offers_(std::move(offers)), column_(column), row_(row) {}

    // All the renderer can use.
    static platform::terminal_capabilities full_terminal() {
        platform::terminal_capabilities everything = platform::xterm_capabilities();
        everything.repeat = true;
        return everything;
    }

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
                last_glyph_ = std::string(bytes.substr(i, length));
                print(last_glyph_);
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
    bool hides_cursor() const { return offers_.cursor_visibility; }

  private:
    void print(const std::string &glyph) {
        ASSERT_NE(attribute_, -1) << "text in colours the renderer never set";
        ASSERT_TRUE(column_ >= 1 && column_ <= columns && row_ >= 1 && row_ <= rows);
        cell &target = cells_[static_cast<size_t>((row_ - 1) * columns + column_ - 1)];
        target.glyph = glyph;
        target.attribute = attribute_;
        column_ = std::min(column_ + 1, columns);
    }

    // The cursor stays.
    void erase(int column, int row, int count) {
        ASSERT_NE(attribute_, -1) << "erased in colours the renderer never set";
        for (int c = column; c < column + count && c <= columns; ++c) {
            cell &target = cells_[static_cast<size_t>((row - 1) * columns + c - 1)];
            target.glyph = " ";
            target.attribute = offers_.erases_in_colour ? attribute_ : terminal_default;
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
            ASSERT_TRUE(offers_.column_address) << "CHA on a terminal without hpa";
            column_ = n;
            break;
        case 'b':
            ASSERT_TRUE(offers_.repeat) << "REP on a terminal without rep";
            ASSERT_FALSE(last_glyph_.empty()) << "REP with no glyph before it";
            for (int i = 0; i < n; ++i) {
                print(last_glyph_);
            }
            break;
        case 'm':
            for (const int p : numbers) {
                sgr(p);
            }
            break;
        case 'h':
        case 'l':
            ASSERT_EQ(parameters, "?25");
            ASSERT_TRUE(offers_.cursor_visibility) << "DECTCEM on a terminal without civis";
            cursor_shown_ = final == 'h';
            break;
        case 'X':
            ASSERT_TRUE(offers_.erase_characters) << "ECH on a terminal without ech";
            erase(column_, row_, n);
            break;
        case 'K':
            ASSERT_TRUE(offers_.erase_line) << "EL on a terminal without el";
            ASSERT_FALSE(has_numbers);
            erase(column_, row_, columns - column_ + 1);
            break;
        case 'J':
            ASSERT_TRUE(offers_.erase_display) << "ED on a terminal without ed";
            ASSERT_FALSE(has_numbers);
            erase(column_, row_, columns - column_ + 1);
            for (int row = row_ + 1; row <= rows; ++row) {
                erase(1, row, columns);
            }
            break;
        case 'c':
            ASSERT_EQ(offers_.cursor_styles, &platform::linux_console_cursor_styles);
            ASSERT_TRUE(parameters == "?6" || parameters == "?2") << parameters;
            break;
        case 'q':
            ASSERT_EQ(offers_.cursor_styles, &platform::xterm_cursor_styles)
                << "DECSCUSR on a terminal without Ss";
            ASSERT_TRUE(parameters == "1 " || parameters == "3 ") << parameters;
            break;
        default:
            FAIL() << "unexpected control " << final;
        }
    }

    void sgr(int p) {
        const bool colours = offers_.colours != platform::colour_depth::none;
        if (p == 0) {
            sgr_fg_ = sgr_bg_ = -1;
            blink_ = bold_ = underline_ = reverse_ = false;
        } else if (p == 5 || p == 25) {
            blink_ = p == 5;
        } else if (p == 1 || p == 22) {
            bold_ = p == 1;
        } else if (p == 4 || p == 24) {
            underline_ = p == 4;
        } else if (p == 7 || p == 27) {
            reverse_ = p == 7;
        } else if (p >= 30 && p <= 37 && colours) {
            sgr_fg_ = bios_colour(p - 30);
        } else if (p >= 90 && p <= 97 && offers_.colours == platform::colour_depth::sixteen) {
            sgr_fg_ = bios_colour(p - 90);
            bold_ = true;
        } else if (p >= 40 && p <= 47 && colours) {
            sgr_bg_ = bios_colour(p - 40);
        } else {
            FAIL() << "unexpected SGR " << p;
        }
        if (!colours) {
            const int look = (bold_ ? bold : 0) | (underline_ ? underline : 0) |
                             (reverse_ ? reverse : 0) | (blink_ ? blinking : 0);
            attribute_ = look == 0 ? terminal_default : monochrome | look;
            return;
        }
        ASSERT_FALSE(underline_ || reverse_) << "underline or reverse in colour";
        attribute_ = sgr_fg_ < 0 || sgr_bg_ < 0
                         ? (sgr_fg_ < 0 && sgr_bg_ < 0 && !bold_ && !blink_ ? terminal_default : -1)
                         : sgr_fg_ | (bold_ ? 8 : 0) | sgr_bg_ << 4 | (blink_ ? 0x80 : 0);
    }

    platform::terminal_capabilities offers_;
    std::string last_glyph_;
    bool underline_ = false;
    bool reverse_ = false;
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
    } else if (terminal.hides_cursor()) {
        EXPECT_FALSE(terminal.cursor_shown());
    }
}

// Terminals the random screens are drawn on: one with all the renderer uses, and the
// careful common terminal (no bce, no ech, no column address, eight colours).
platform::terminal_capabilities terminal_kind(int kind) {
    return kind == 0 ? emulated_terminal::full_terminal() : platform::careful_capabilities();
}

TEST_F(renderer_fixture, any_run_of_screens_comes_out_right) {
    for (const int kind : {0, 1}) {
        for (const bool own_screen : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (own_screen ? "the program's own screen" : "the user's screen")
                         << ", terminal " << kind);
            std::mt19937 random(own_screen ? 7 : 42);
            const video_state initial = platform::blank_video();
            video_state screen = initial;
            renderer = terminal_renderer(terminal_kind(kind));
            if (own_screen) {
                renderer.start_on_own_screen();
            } else {
                start(initial);
            }
            emulated_terminal terminal(initial.cursor_column, initial.cursor_row,
                                       terminal_kind(kind));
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

// A form on a blue window over a grey desktop, in the colours of the library's screens:
// blank runs in colour everywhere (whole rows, a field inside a row, the rest of a row, the
// rest of the screen), a shadow, bright text.
video_state form_screen() {
    video_state screen = platform::blank_video();
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            put(screen, column, row, 0xB0, 0x07); // the desktop
        }
    }
    for (int row = 5; row <= 20; ++row) {
        for (int column = 10; column <= 70; ++column) {
            put(screen, column, row, ' ', 0x1F); // the window
        }
        put(screen, 71, row, 0xB0, 0x08); // its shadow
    }
    const std::string_view label = "Name:";
    for (size_t i = 0; i < label.size(); ++i) {
        put(screen, 12 + static_cast<int>(i), 7, static_cast<uint8_t>(label[i]), 0x1F);
    }
    for (int column = 20; column <= 40; ++column) {
        put(screen, column, 7, ' ', 0x30); // a field
        put(screen, column, 9, ' ', 0x70);
    }
    for (int row = 22; row <= rows; ++row) { // the rest of the screen, blank in colour
        for (int column = row == 22 ? 30 : 1; column <= columns; ++column) {
            put(screen, column, row, ' ', 0x1F);
        }
    }
    screen.cursor_column = 20;
    screen.cursor_row = 7;
    return screen;
}

// What a cell in `attribute` looks like on a terminal without colour: light backgrounds
// reversed, bright foregrounds bold, dark on dark (a shadow) underlined.
int monochrome_look(uint8_t attribute) {
    switch (attribute) {
    case 0x07:
        return emulated_terminal::terminal_default;
    case 0x1F:
        return emulated_terminal::monochrome | emulated_terminal::bold;
    case 0x08:
        return emulated_terminal::monochrome | emulated_terminal::underline;
    case 0x30:
    case 0x70:
        return emulated_terminal::monochrome | emulated_terminal::reverse;
    default:
        ADD_FAILURE() << "no look for " << int{attribute};
        return -1;
    }
}

// Without colour a blank shows no bold and no blink: its look without them.
int blank_look(int look) {
    if (look == emulated_terminal::terminal_default) {
        return look;
    }
    look &=
        ~(emulated_terminal::monochrome | emulated_terminal::bold | emulated_terminal::blinking);
    return look == 0 ? emulated_terminal::terminal_default : emulated_terminal::monochrome | look;
}

// The real descriptions of Debian's terminfo database: what is read of each, and that what
// the renderer sends for a screen of blank runs in colour, drawn by a terminal that
// follows the description (its bce, and nothing it does not have), shows every cell in
// the colours the program wrote.
TEST(terminal_descriptions, each_terminal_gets_only_what_it_offers_and_shows_every_cell) {
    using platform::colour_depth;
    const struct entry {
        const char *term;
        bool bce;
        colour_depth colours;
        bool alternate, repeat, characters, column, styles, visibility;
    } entries[] = {
        {"xterm-256color", true, colour_depth::sixteen, true, true, true, true, true, true},
        {"xterm", true, colour_depth::eight, true, true, true, true, true, true},
        {"xterm-16color", true, colour_depth::sixteen, true, true, true, true, true, true},
        {"screen", false, colour_depth::eight, true, false, false, true, false, true},
        {"screen-256color", false, colour_depth::sixteen, true, false, false, true, false, true},
        {"tmux-256color", false, colour_depth::sixteen, true, false, false, true, true, true},
        {"rxvt-unicode-256color", true, colour_depth::sixteen, true, false, true, true, false,
         true},
        {"linux", true, colour_depth::sixteen, false, false, true, true, true, true},
        {"vt100", false, colour_depth::none, false, false, false, false, false, false},
        {"vt220", false, colour_depth::none, false, false, true, false, false, true},
        {"ansi", false, colour_depth::eight, false, true, true, true, false, false},
        {"xterm-mono", false, colour_depth::none, true, false, false, false, false, false},
        {"no-such-terminal", false, colour_depth::eight, false, false, false, false, false, false},
    };
    for (const entry &e : entries) {
        SCOPED_TRACE(e.term);
        const platform::terminal_description description =
            platform::read_terminal_description(e.term, "");
        ASSERT_EQ(description.refusal, "");
        const platform::terminal_capabilities &c = description.capabilities;
        EXPECT_EQ(c.erases_in_colour, e.bce);
        EXPECT_EQ(c.colours, e.colours);
        EXPECT_EQ(!c.enter_alternate.empty(), e.alternate);
        EXPECT_EQ(c.repeat, e.repeat);
        EXPECT_EQ(c.erase_characters, e.characters);
        EXPECT_EQ(c.column_address, e.column);
        EXPECT_EQ(c.cursor_styles != nullptr, e.styles);
        EXPECT_EQ(c.cursor_visibility, e.visibility);

        const video_state screen = form_screen();
        for (const bool own_screen : {true, false}) {
            terminal_renderer renderer(c);
            emulated_terminal terminal(1, 1, c);
            if (own_screen) {
                renderer.start_on_own_screen();
                terminal.receive("\x1b[m\x1b[J"); // the alternate screen, cleared
            } else {
                renderer.forget();
            }
            std::string out;
            renderer.update(screen, out);
            terminal.receive(out);
            ASSERT_FALSE(testing::Test::HasFatalFailure()) << out;
            for (int row = 1; row <= rows; ++row) {
                for (int column = 1; column <= columns; ++column) {
                    const size_t at = platform::cell_offset(column, row);
                    const uint8_t attribute = screen.cells[at + 1];
                    const emulated_terminal::cell &shown = terminal.at(column, row);
                    ASSERT_EQ(shown.glyph, platform::glyph_utf8(screen.cells[at]))
                        << column << "," << row;
                    int wanted = attribute;
                    int seen = shown.attribute;
                    if (e.colours == colour_depth::none) {
                        wanted = monochrome_look(attribute);
                        if (shown.glyph == " ") {
                            wanted = blank_look(wanted);
                            seen = blank_look(seen);
                        }
                    }
                    ASSERT_EQ(seen, wanted) << column << "," << row;
                }
            }
        }
    }
}

TEST(terminal_descriptions, a_terminal_that_cannot_show_the_screen_is_refused) {
    const struct {
        const char *term;
        std::string_view said;
    } refused[] = {
        {nullptr, "TERM is not set"},
        {"", "TERM is not set"},
        {"dumb", "TERM=dumb cannot move its cursor"},
        {"lpr", "TERM=lpr cannot move its cursor"}, // a printer: no cup
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.term ? r.term : "unset");
        const std::string refusal = platform::read_terminal_description(r.term, "").refusal;
        EXPECT_NE(refusal.find(r.said), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line";
    }
}

TEST(terminal_descriptions, the_setting_switches_off_what_a_description_claims) {
    const platform::terminal_description all =
        platform::read_terminal_description("xterm-256color", "");
    const platform::terminal_description fewer =
        platform::read_terminal_description("xterm-256color", "rep,bce,,smcup,Ss");
    EXPECT_TRUE(all.capabilities.repeat && all.capabilities.erases_in_colour);
    EXPECT_EQ(fewer.refusal, "");
    EXPECT_FALSE(fewer.capabilities.repeat);
    EXPECT_FALSE(fewer.capabilities.erases_in_colour);
    EXPECT_TRUE(fewer.capabilities.enter_alternate.empty());
    EXPECT_EQ(fewer.capabilities.cursor_styles, nullptr);
    EXPECT_TRUE(fewer.capabilities.erase_characters);
    const std::string refusal =
        platform::read_terminal_description("xterm-256color", "rep,sparkle").refusal;
    EXPECT_NE(refusal.find("TEXTWIN_TERMINAL_OFF names \"sparkle\""), std::string::npos) << refusal;
}

TEST_F(renderer_fixture, a_run_of_one_glyph_is_repeated_and_never_erased_as_blanks) {
    // Control glyphs in one colour, nine and more in a row, and ASCII; in tmux only ASCII
    // is repeated, the one kind it repeats right.
    const uint8_t glyphs[] = {0x01, 0x04, 0x10, 0x16, 0xCD, '*'};
    const struct {
        bool repeat, only_ascii;
    } terminals[] = {{true, false}, {true, true}, {false, false}};
    for (const auto &kind : terminals) {
        platform::terminal_capabilities capabilities = emulated_terminal::full_terminal();
        capabilities.repeat = kind.repeat;
        capabilities.repeat_only_ascii = kind.only_ascii;
        for (const uint8_t glyph : glyphs) {
            SCOPED_TRACE(testing::Message() << int{glyph} << (kind.repeat ? " rep" : "")
                                            << (kind.only_ascii ? " ASCII" : ""));
            terminal_renderer drawing(capabilities);
            drawing.start_on_own_screen();
            video_state screen = platform::blank_video();
            screen.cursor_start = 16;
            for (int column = 5; column <= 16; ++column) {
                put(screen, column, 3, glyph, 0x1E);
            }
            emulated_terminal terminal(1, 1, capabilities);
            terminal.receive("\x1b[m\x1b[J");
            std::string out;
            drawing.update(screen, out);
            terminal.receive(out);
            for (int column = 5; column <= 16; ++column) {
                ASSERT_EQ(terminal.at(column, 3).glyph, platform::glyph_utf8(glyph)) << column;
                ASSERT_EQ(terminal.at(column, 3).attribute, 0x1E) << column;
            }
            const std::string one(platform::glyph_utf8(glyph));
            EXPECT_EQ(out.find(one + "\x1b[11b") != std::string::npos,
                      kind.repeat && (glyph == '*' || !kind.only_ascii))
                << out;
        }
    }
}

} // namespace
