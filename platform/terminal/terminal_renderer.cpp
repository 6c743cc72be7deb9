#include "platform/terminal/terminal_renderer.h"

#include "platform/pc/code_page_437.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
// A gap this short may be crossed by writing the cells in it again instead of moving.
constexpr int longest_rewrite = 8;
// A run of blanks this long is erased (ECH and a move on cost about as much).
constexpr int shortest_erase = 9;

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

int pc_cell(const video_state &video, size_t cell) {
    return video.cells[2 * cell] | video.cells[2 * cell + 1] << 8;
}

// A shape from the top half of an 8-line cell down is a block, a shorter one an underline.
constexpr int lowest_block_start = 3;

} // namespace

const cursor_style_codes xterm_cursor_styles{"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"};
const cursor_style_codes linux_console_cursor_styles{"\x1b[?6c", "\x1b[?2c", "\x1b[?0c"};

void terminal_renderer::start_on_user_screen(const screen_cells &found, int column, int row,
                                             bool found_on_screen) {
    own_screen_ = false;
    found_ = found;
    found_on_screen_ = found_on_screen;
    forget();
    if (found_on_screen) {
        for (size_t cell = 0; cell < shown_.size(); ++cell) {
            shown_[cell] = found[2 * cell] | found[2 * cell + 1] << 8;
        }
        known_.set();
    }
    column_ = column;
    row_ = row;
}

void terminal_renderer::start_on_own_screen() {
    own_screen_ = true;
    forget();
    shown_.fill(default_blank);
    known_.set();
}

void terminal_renderer::forget() {
    known_.reset();
    column_ = 0;
    row_ = 0;
    attribute_ = -1;
    cursor_ = visibility::unknown;
    style_ = cursor_style::unknown;
}

std::string_view terminal_renderer::glyph_of(int target) {
    return target == default_blank ? std::string_view(" ")
                                   : glyph_utf8(static_cast<uint8_t>(target & 0xFF));
}

int terminal_renderer::wanted(const video_state &video, size_t cell) const {
    const int pc = pc_cell(video, cell);
    if (own_screen_ || found_on_screen_ || pc != (found_[2 * cell] | found_[2 * cell + 1] << 8)) {
        return pc;
    }
    // The user's cell: where the program drew before, it is given back blank.
    return known_.test(cell) ? default_blank : leave;
}

bool terminal_renderer::must_write(const video_state &video, size_t cell) const {
    const int target = wanted(video, cell);
    return target != leave && !(known_.test(cell) && shown_[cell] == target);
}

terminal_renderer::size terminal_renderer::needed(const video_state &video) const {
    size extent{0, 0};
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (must_write(video, cell_index(column, row))) {
                extent.columns = std::max(extent.columns, column);
                extent.rows = row;
            }
        }
    }
    return extent;
}

void terminal_renderer::update(const video_state &video, std::string &out) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns;) {
            const size_t cell = cell_index(column, row);
            if (!must_write(video, cell)) {
                ++column;
                continue;
            }
            if (const int erased = erase_blanks(video, column, row, out); erased > 0) {
                if (erased > columns) {
                    set_cursor(video, out); // the rest of the screen is blank now
                    return;
                }
                column += erased;
                continue;
            }
            write_cell(video, column, row, out);
            ++column;
        }
    }
    set_cursor(video, out);
}

bool terminal_renderer::is_blank(int target) {
    const int glyph = target & 0xFF;
    return target == default_blank || glyph == ' ' || glyph == 0;
}

// A run of blanks from (column, row) in the same colours is erased rather than written,
// where that is shorter: to the end of the screen (ED), to the end of the row (EL), or so
// many cells (ECH). Returns the cells erased (more than a row for the rest of the screen),
// 0 when the cell is better written.
int terminal_renderer::erase_blanks(const video_state &video, int column, int row,
                                    std::string &out) {
    const int target = wanted(video, cell_index(column, row));
    if (!is_blank(target)) {
        return 0;
    }
    int run = 0;
    while (column + run <= columns && wanted(video, cell_index(column + run, row)) == target) {
        ++run;
    }
    const bool to_row_end = column + run > columns;
    bool to_screen_end = to_row_end;
    for (size_t cell = cell_index(1, row + 1); to_screen_end && cell < shown_.size(); ++cell) {
        to_screen_end = wanted(video, cell) == target;
    }
    if (!to_row_end && run < shortest_erase) {
        return 0;
    }
    if (to_row_end && run < 3) {
        return 0;
    }
    if (column != column_ || row != row_) {
        move_to(video, column, row, out);
    }
    set_attribute(target == default_blank ? default_blank : target >> 8, out);
    const size_t first = cell_index(column, row);
    size_t last = first + static_cast<size_t>(run);
    if (to_screen_end) {
        out += "\x1b[J";
        last = shown_.size();
    } else if (to_row_end) {
        out += "\x1b[K";
    } else {
        out += relative_move(run, 'X');
    }
    for (size_t cell = first; cell < last; ++cell) {
        shown_[cell] = target;
        known_.set(cell);
    }
    return to_screen_end ? columns + 1 : run;
}

void terminal_renderer::set_cursor(const video_state &video, std::string &out) {
    if (!video.cursor_visible()) {
        if (cursor_ != visibility::hidden) {
            out += "\x1b[?25l";
            cursor_ = visibility::hidden;
        }
        return;
    }
    if (video.cursor_column != column_ || video.cursor_row != row_) {
        move_to(video, video.cursor_column, video.cursor_row, out);
    }
    const cursor_style style =
        video.cursor_start <= lowest_block_start ? cursor_style::block : cursor_style::underline;
    if (style_ != style) {
        out += style == cursor_style::block ? styles_->block : styles_->underline;
        style_ = style;
        styled_ = true;
    }
    if (cursor_ != visibility::shown) {
        out += "\x1b[?25h";
        cursor_ = visibility::shown;
    }
}

void terminal_renderer::write_cell(const video_state &video, int column, int row,
                                   std::string &out) {
    const size_t cell = cell_index(column, row);
    const int target = wanted(video, cell);
    if (column != column_ || row != row_) {
        move_to(video, column, row, out);
    }
    set_attribute(target == default_blank ? default_blank : target >> 8, out);
    out += glyph_of(target);
    shown_[cell] = target;
    known_.set(cell);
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
    // they are to be and in the current colours, moves the cursor as well.
    if (from < column && column - from <= longest_rewrite) {
        std::string rewrite;
        for (int c = from; c < column; ++c) {
            const size_t cell = cell_index(c, row);
            const int target = wanted(video, cell);
            const int colours = target == default_blank ? default_blank : target >> 8;
            if (target == leave || must_write(video, cell) || colours != attribute_) {
                return best;
            }
            rewrite += glyph_of(target);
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

void terminal_renderer::set_attribute(int attribute, std::string &out) {
    if (attribute_ == attribute) {
        return;
    }
    if (attribute == default_blank) {
        out += "\x1b[m";
        attribute_ = default_blank;
        return;
    }
    std::string parameters;
    const auto add = [&parameters](int parameter) {
        if (!parameters.empty()) {
            parameters += ';';
        }
        append_number(parameters, parameter);
    };
    const auto pc = static_cast<uint8_t>(attribute);
    if (attribute_ < 0 || attribute_ == default_blank) {
        if (attribute_ < 0) {
            add(0); // whatever the terminal had set before: bold, underline, reverse
        }
        if (blinks(pc)) {
            add(5);
        }
        add(foreground_parameter(pc));
        add(background_parameter(pc));
    } else {
        const auto previous = static_cast<uint8_t>(attribute_);
        if (blinks(previous) != blinks(pc)) {
            add(blinks(pc) ? 5 : 25);
        }
        if (foreground_parameter(previous) != foreground_parameter(pc)) {
            // The Linux console shows 90-97 as bold too, and bold stays through 30-37.
            if ((previous & 8) && !(pc & 8)) {
                add(22);
            }
            add(foreground_parameter(pc));
        }
        if (background_parameter(previous) != background_parameter(pc)) {
            add(background_parameter(pc));
        }
    }
    out += "\x1b[";
    out += parameters;
    out += 'm';
    attribute_ = attribute;
}

} // namespace platform
