#include "platform/terminal/terminal_renderer.h"

#include "platform/pc/code_page_437.h"

#include <algorithm>
#include <optional>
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

// How a cell's colours are shown: the SGR state the terminal is put in. All defaults is
// the terminal's own colours (SGR 0).
struct rendition {
    int foreground = -1; // ANSI colour 0-7
    int background = -1;
    bool bright = false; // the foreground as 90-97
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool operator==(const rendition &) const = default;
};

// Backgrounds that a terminal without colour shows reversed: light grey, cyan, green and
// brown, the colours of fields, bars and dialogs on a dark screen.
bool light_background(int bios) {
    return bios == 7 || bios == 3 || bios == 2 || bios == 6;
}

rendition rendition_of(uint8_t attribute, colour_depth depth) {
    rendition r;
    r.blink = (attribute & 0x80) != 0;
    const int foreground = attribute & 15;
    const int background = attribute >> 4 & 7;
    switch (depth) {
    case colour_depth::sixteen:
        r.foreground = ansi_colour(foreground & 7);
        r.bright = (foreground & 8) != 0;
        r.background = ansi_colour(background);
        break;
    case colour_depth::eight:
        r.foreground = ansi_colour(foreground & 7);
        r.bold = (foreground & 8) != 0;
        r.background = ansi_colour(background);
        break;
    case colour_depth::none:
        r.reverse = light_background(background);
        r.bold = foreground > 8;
        r.underline = !r.reverse && (foreground == 0 || foreground == 8);
        break;
    }
    return r;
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

// A shape from the top half of the cell down is a block, a shorter one an underline; the
// cell is the 8 scan lines of a CGA's cursor unless the shape ends below them (a VGA's 16).
bool block_shape(int start, int end) {
    const int cell_lines = end < 8 ? 8 : 16;
    return start < cell_lines / 2;
}

} // namespace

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
            column += write_cells(video, column, row, out);
        }
    }
    set_cursor(video, out);
}

bool terminal_renderer::is_blank(int target) {
    const int glyph = target & 0xFF;
    return target == default_blank || glyph == ' ' || glyph == 0;
}

// Whether a blank erased in the colours of `target` shows as `target` written would: the
// erased cell takes the current background with bce, the default one without, and no
// reverse video or underline either way.
bool terminal_renderer::erases_as_written(int target) const {
    if (target == default_blank) {
        return true;
    }
    const rendition r = rendition_of(static_cast<uint8_t>(target >> 8), capabilities_.colours);
    if (capabilities_.colours == colour_depth::none) {
        return !r.reverse && !r.underline;
    }
    return capabilities_.erases_in_colour;
}

// A run of blanks from (column, row) in the same colours is erased rather than written,
// where that is shorter: to the end of the screen (ED), to the end of the row (EL), or so
// many cells (ECH). Returns the cells erased (more than a row for the rest of the screen),
// 0 when the cell is better written.
int terminal_renderer::erase_blanks(const video_state &video, int column, int row,
                                    std::string &out) {
    const int target = wanted(video, cell_index(column, row));
    if (!is_blank(target) || !erases_as_written(target)) {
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
    to_screen_end = to_screen_end && capabilities_.erase_display;
    const bool erase_to_row_end = to_row_end && capabilities_.erase_line;
    if (!erase_to_row_end && !to_screen_end &&
        (run < shortest_erase || !capabilities_.erase_characters)) {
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
    } else if (erase_to_row_end) {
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

// A terminal that cannot hide its cursor shows it where the program has it, hidden or not.
void terminal_renderer::set_cursor(const video_state &video, std::string &out) {
    if (!video.cursor_visible() && capabilities_.cursor_visibility) {
        if (cursor_ != visibility::hidden) {
            out += "\x1b[?25l";
            cursor_ = visibility::hidden;
        }
        return;
    }
    if (video.cursor_column != column_ || video.cursor_row != row_) {
        move_to(video, std::clamp(video.cursor_column, 1, columns),
                std::clamp(video.cursor_row, 1, rows), out);
    }
    if (!video.cursor_visible()) {
        return;
    }
    const cursor_style style = block_shape(video.cursor_start, video.cursor_end)
                                   ? cursor_style::block
                                   : cursor_style::underline;
    if (style_ != style && capabilities_.cursor_styles) {
        out += style == cursor_style::block ? capabilities_.cursor_styles->block
                                            : capabilities_.cursor_styles->underline;
        style_ = style;
        styled_ = true;
    }
    if (cursor_ != visibility::shown && capabilities_.cursor_visibility) {
        out += "\x1b[?25h";
        cursor_ = visibility::shown;
    }
}

// Writes the cell at (column, row) and, where the terminal repeats glyphs and that is
// shorter, the cells after it that are to show the same glyph in the same colours as a
// repeat of it. Returns the cells written.
int terminal_renderer::write_cells(const video_state &video, int column, int row,
                                   std::string &out) {
    const size_t cell = cell_index(column, row);
    const int target = wanted(video, cell);
    if (column != column_ || row != row_) {
        move_to(video, column, row, out);
    }
    set_attribute(target == default_blank ? default_blank : target >> 8, out);
    const std::string_view glyph = glyph_of(target);
    out += glyph;
    int count = 1;
    if (capabilities_.repeat && (glyph.size() == 1 || !capabilities_.repeat_only_ascii)) {
        int same = 0;
        while (column + count + same <= columns &&
               wanted(video, cell + static_cast<size_t>(count + same)) == target) {
            ++same;
        }
        const std::string repeat = relative_move(same, 'b');
        if (same > 0 && repeat.size() < glyph.size() * static_cast<size_t>(same)) {
            out += repeat;
            count += same;
        }
    }
    for (size_t written = cell; written < cell + static_cast<size_t>(count); ++written) {
        shown_[written] = target;
        known_.set(written);
    }
    const int last = column + count - 1;
    // Without autowrap the cursor stays on the last column; where exactly is a matter
    // terminals differ on, so it counts as unknown there.
    column_ = last < columns ? last + 1 : 0;
    return count;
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
    // To an absolute column, or from a known one.
    std::string best = "\r" + relative_move(column - 1, 'C');
    if (capabilities_.column_address) {
        best = shortest(relative_move(column, 'G'), best);
    } else if (from != 0) {
        best.clear();
    }
    if (from == 0) {
        return best;
    }
    const std::string relative =
        from < column ? relative_move(column - from, 'C') : relative_move(from - column, 'D');
    best = best.empty() ? relative : shortest(best, relative);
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

// The SGR parameters that take the terminal from `from` to `to`: from an unknown state
// (null) everything is set after 0; to the terminal's own colours, 0 alone.
static std::string sgr_parameters(const rendition *from, const rendition &to) {
    std::string parameters;
    const auto add = [&parameters](int parameter) {
        if (!parameters.empty()) {
            parameters += ';';
        }
        append_number(parameters, parameter);
    };
    const rendition plain;
    if (from == nullptr) {
        add(0); // whatever the terminal had set before: bold, underline, reverse
    }
    const rendition &was = from ? *from : plain;
    // The Linux console shows 90-97 as bold too, and bold stays through 30-37.
    if ((was.bold && !to.bold) || (was.bright && !to.bright && to.foreground >= 0)) {
        add(22);
    } else if (to.bold && !was.bold) {
        add(1);
    }
    const auto toggle = [&add](bool before, bool after, int on) {
        if (before != after) {
            add(after ? on : on + 20);
        }
    };
    toggle(was.blink, to.blink, 5);
    toggle(was.underline, to.underline, 4);
    toggle(was.reverse, to.reverse, 7);
    if (to.foreground >= 0 && (was.foreground != to.foreground || was.bright != to.bright)) {
        add((to.bright ? 90 : 30) + to.foreground);
    }
    if (to.background >= 0 && was.background != to.background) {
        add(40 + to.background);
    }
    return parameters;
}

void terminal_renderer::set_attribute(int attribute, std::string &out) {
    if (attribute_ == attribute) {
        return;
    }
    const colour_depth depth = capabilities_.colours;
    const rendition to = attribute == default_blank
                             ? rendition{}
                             : rendition_of(static_cast<uint8_t>(attribute), depth);
    std::optional<rendition> from;
    if (attribute_ == default_blank) {
        from = rendition{};
    } else if (attribute_ >= 0) {
        from = rendition_of(static_cast<uint8_t>(attribute_), depth);
    }
    attribute_ = attribute;
    if (from && *from == to) {
        return;
    }
    if (to == rendition{}) {
        out += "\x1b[m";
        return;
    }
    out += "\x1b[";
    out += sgr_parameters(from ? &*from : nullptr, to);
    out += 'm';
}

} // namespace platform
