#include "platform/terminal/terminal_renderer.h"

#include "platform/pc/code_page_437.h"

#include <string_view>

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
// A gap this short may be crossed by writing the cells in it again instead of moving.
constexpr int longest_rewrite = 8;

size_t cell_index(int column, int row) {
    return static_cast<size_t>((row - 1) * columns + column - 1);
}

// BIOS colour bits (1 blue, 2 green, 4 red) in ANSI order (1 red, 2 green, 4 blue).
int ansi_colour(int bios) {
    return (bios & 2) | (bios & 1) << 2 | (bios & 4) >> 2;
}

int foreground_parameter(uint8_t attribute) {
    const int colour = ansi_colour(attribute & 7);
    return (attribute & 8) ? 90 + colour : 30 + colour;
}
int background_parameter(uint8_t attribute) {
    return 40 + ansi_colour(attribute >> 4 & 7);
}
bool blinks(uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

void append_number(std::string &out, int n) {
    out += std::to_string(n);
}

// ESC [ n letter, with n left out where it is 1 and the sequence allows that.
std::string relative_move(int n, char letter) {
    std::string move = "\x1b[";
    if (n != 1) {
        append_number(move, n);
    }
    move += letter;
    return move;
}

std::string absolute_move(int column, int row) {
    std::string move = "\x1b[";
    if (row != 1 || column != 1) {
        append_number(move, row);
    }
    if (column != 1) {
        move += ';';
        append_number(move, column);
    }
    move += 'H';
    return move;
}

const std::string &shortest(const std::string &a, const std::string &b) {
    return b.size() < a.size() ? b : a;
}

} // namespace

void terminal_renderer::start(const screen_cells &cells, int column, int row,
                              bool cells_on_screen) {
    shown_ = cells;
    if (cells_on_screen) {
        on_screen_.set();
    } else {
        on_screen_.reset();
    }
    written_.reset();
    repaint_ = false;
    column_ = column;
    row_ = row;
    attribute_ = -1;
    cursor_ = visibility::unknown;
}

void terminal_renderer::forget() {
    on_screen_.reset();
    repaint_ = true;
    column_ = 0;
    row_ = 0;
    attribute_ = -1;
    cursor_ = visibility::unknown;
}

bool terminal_renderer::must_write(const video_state &video, int column, int row) const {
    const size_t at = cell_offset(column, row);
    return repaint_ || video.cells[at] != shown_[at] || video.cells[at + 1] != shown_[at + 1];
}

bool terminal_renderer::fits(const video_state &video, int terminal_columns,
                             int terminal_rows) const {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if ((row > terminal_rows || column > terminal_columns) &&
                must_write(video, column, row)) {
                return false;
            }
        }
    }
    return true;
}

void terminal_renderer::update(const video_state &video, std::string &out) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (must_write(video, column, row)) {
                write_cell(video, column, row, out);
            }
        }
    }
    repaint_ = false;
    if (video.cursor_visible()) {
        if (video.cursor_column != column_ || video.cursor_row != row_) {
            move_to(video, video.cursor_column, video.cursor_row, out);
        }
        if (cursor_ != visibility::shown) {
            out += "\x1b[?25h";
            cursor_ = visibility::shown;
        }
    } else if (cursor_ != visibility::hidden) {
        out += "\x1b[?25l";
        cursor_ = visibility::hidden;
    }
}

void terminal_renderer::write_cell(const video_state &video, int column, int row,
                                   std::string &out) {
    const size_t at = cell_offset(column, row);
    if (column != column_ || row != row_) {
        move_to(video, column, row, out);
    }
    set_attribute(video.cells[at + 1], out);
    out += glyph_utf8(video.cells[at]);
    shown_[at] = video.cells[at];
    shown_[at + 1] = video.cells[at + 1];
    on_screen_.set(cell_index(column, row));
    written_.set(cell_index(column, row));
    // Without autowrap the cursor stays on the last column; where exactly is a matter
    // terminals differ on, so it counts as unknown there.
    column_ = column < columns ? column + 1 : 0;
}

// The shortest way from the cursor column `from` (0 when not known) to `column` on the
// cursor's row `row`.
std::string terminal_renderer::horizontal_move(const video_state &video, int from, int column,
                                               int row) const {
    if (from == column) {
        return {};
    }
    if (column == 1) {
        return "\r";
    }
    std::string best = relative_move(column, 'G'); // to an absolute column
    if (from == 0) {
        return best;
    }
    best = shortest(best, from < column ? relative_move(column - from, 'C')
                                        : relative_move(from - column, 'D'));
    // Writing the cells in between again, where the terminal is known to show them as
    // they are and in the current colours, moves the cursor as well.
    if (from < column && column - from <= longest_rewrite) {
        std::string rewrite;
        for (int c = from; c < column; ++c) {
            const size_t at = cell_offset(c, row);
            if (!on_screen_.test(cell_index(c, row)) || video.cells[at] != shown_[at] ||
                video.cells[at + 1] != shown_[at + 1] || video.cells[at + 1] != attribute_) {
                return best;
            }
            rewrite += glyph_utf8(video.cells[at]);
        }
        best = shortest(best, rewrite);
    }
    return best;
}

void terminal_renderer::move_to(const video_state &video, int column, int row, std::string &out) {
    std::string best = absolute_move(column, row);
    if (row_ != 0) {
        std::string vertical;
        if (row > row_) {
            const int down = row - row_;
            // Line feeds move straight down (output processing is off in raw mode).
            vertical =
                down <= 3 ? std::string(static_cast<size_t>(down), '\n') : relative_move(down, 'B');
        } else if (row < row_) {
            vertical = relative_move(row_ - row, 'A');
        }
        best = shortest(best, vertical + horizontal_move(video, column_, column, row));
    }
    out += best;
    column_ = column;
    row_ = row;
}

void terminal_renderer::set_attribute(uint8_t attribute, std::string &out) {
    if (attribute_ == attribute) {
        return;
    }
    std::string parameters;
    const auto add = [&parameters](int parameter) {
        if (!parameters.empty()) {
            parameters += ';';
        }
        append_number(parameters, parameter);
    };
    if (attribute_ < 0) {
        add(0); // whatever the terminal had set before: bold, underline, reverse
        if (blinks(attribute)) {
            add(5);
        }
        add(foreground_parameter(attribute));
        add(background_parameter(attribute));
    } else {
        const auto previous = static_cast<uint8_t>(attribute_);
        if (blinks(previous) != blinks(attribute)) {
            add(blinks(attribute) ? 5 : 25);
        }
        if (foreground_parameter(previous) != foreground_parameter(attribute)) {
            add(foreground_parameter(attribute));
        }
        if (background_parameter(previous) != background_parameter(attribute)) {
            add(background_parameter(attribute));
        }
    }
    out += "\x1b[";
    out += parameters;
    out += 'm';
    attribute_ = attribute;
}

} // namespace platform
