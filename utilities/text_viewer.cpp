// The text viewer. Every page turn reads one block at the page start and nothing else, so a
// page deep inside a large file costs what the first one does.
#include "utilities/text_viewer.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/key_names.h"
#include "platform/pc/keyboard.h"
#include "utilities/text_viewer_start.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <cstring>
#include <limits>

namespace {

constexpr int16_t block_size = TEXT_RECORD_SIZE;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
// The cut mode's backward scan passes over the letter r, not the carriage return: the
// carriage return then counts as the character that stops the scan, and the page after
// PgUp in a file of CR LF lines begins with a whole line. (In a file of bare line feeds, a
// line ending in r before that line feed makes the page begin with an empty row.)
constexpr uint8_t letter_r = 114;

// The text area, window-relative: columns 3 to W - 2, rows 2 to H - 1.
constexpr int16_t first_column = 3;
constexpr int16_t first_row = 2;

// What the next pass of the main loop does.
enum class step { wait_for_key, show_page, scan_back };

struct viewer {
    const char *name;
    bool wraps;          // mode 1; every other mode cuts long lines
    int16_t last_column; // W - 2
    int16_t last_row;    // H - 1
    int32_t page_start;  // offset of the page on show, or of the block a scan reads
    step next = step::show_page;
    int16_t block_length = block_size; // how much of the block the backward scan covers
    int16_t first_index = 0;
    bool end_flag = false;
    int16_t stop_index = 0;

    int16_t text_columns() const { return static_cast<int16_t>(last_column - first_column + 1); }
    int16_t text_rows() const { return static_cast<int16_t>(last_row - first_row + 1); }
};

uint8_t block_at(int16_t index) {
    return static_cast<uint8_t>(text_buffer[index]);
}

// Shows the block from the first index on until the page is full or the text ends there.
// The stop index is where the next page begins.
void show_page(viewer &v) {
    int16_t x = first_column;
    int16_t y = first_row;
    int16_t p = v.first_index;
    while (p < block_size) {
        const uint8_t c = block_at(p);
        if (c == carriage_return) {
            ++p;
            continue;
        }
        if (c == 0) {
            break;
        }
        if (x <= v.last_column && y <= v.last_row) {
            if (c == line_feed) {
                x = first_column;
                ++y;
            } else {
                con_move_cursor(x, y);
                con_put_char(c);
                ++x;
            }
        } else if (x > v.last_column) {
            if (v.wraps) {
                x = first_column;
                ++y;
                continue; // the same character again, on the next row
            }
            if (c == line_feed) {
                x = first_column;
                ++y;
            }
        } else {
            v.end_flag = false;
            break;
        }
        ++p;
    }
    v.stop_index = p;
}

struct scan_counters {
    int16_t columns_left;
    int16_t rows_left;
};

enum class scan_action { go_on, again, stop };

// A row begins: its columns are all left again.
void begin_row(scan_counters &n, int16_t text_columns) {
    n.columns_left = text_columns;
    --n.rows_left;
}

// While both columns and rows are left, a line feed begins a row and any other character
// takes a column; false when either has run out.
bool count_character(uint8_t c, scan_counters &n, int16_t text_columns) {
    if (n.columns_left < 1 || n.rows_left < 1) {
        return false;
    }
    if (c == line_feed) {
        begin_row(n, text_columns);
    } else {
        --n.columns_left;
    }
    return true;
}

// One character of the backward scan when long lines wrap: the rows it takes are counted
// from the end of each line.
scan_action scan_wrapped(uint8_t c, scan_counters &n, int16_t text_columns) {
    if (c == carriage_return || count_character(c, n, text_columns)) {
        return scan_action::go_on;
    }
    if (n.columns_left == 0) {
        begin_row(n, text_columns);
        return scan_action::again;
    }
    return scan_action::stop;
}

// One character of the backward scan when long lines are cut: a line takes one row however
// long it is.
scan_action scan_cut(uint8_t c, scan_counters &n, int16_t text_columns) {
    if (c == letter_r || count_character(c, n, text_columns)) {
        return scan_action::go_on;
    }
    if (c == line_feed && n.columns_left == 0) {
        begin_row(n, text_columns);
        return scan_action::go_on;
    }
    return n.rows_left == 0 ? scan_action::stop : scan_action::go_on;
}

// Scans the block, which holds the text before the page on show, backwards for the start
// of the page before it. The cut mode passes over the character just before the page
// (normally the line feed that ended the previous page's last line).
void scan_back(viewer &v) {
    scan_counters counters{v.text_columns(), v.text_rows()};
    const auto scan = v.wraps ? scan_wrapped : scan_cut;
    int16_t q = static_cast<int16_t>(v.wraps ? v.block_length - 1 : v.block_length - 2);
    v.first_index = 0;
    for (; q >= 0; --q) {
        scan_action action = scan(block_at(q), counters, v.text_columns());
        while (action == scan_action::again) {
            action = scan(block_at(q), counters, v.text_columns());
        }
        if (action == scan_action::stop) {
            v.page_start += q + 1;
            // The cut mode stopped on the character before the line feed that used up the
            // rows; the page begins after that line feed.
            v.first_index = v.wraps ? 0 : 1;
            break;
        }
    }
    v.block_length = block_size;
    v.next = step::show_page;
}

void page_down(viewer &v) {
    // Past the last offset a 32-bit number reaches the page stays, as at the end of a file.
    const bool within_reach = v.page_start <= std::numeric_limits<int32_t>::max() - v.stop_index;
    if (!v.end_flag && within_reach) {
        v.page_start += v.stop_index;
    }
    v.end_flag = false;
    v.first_index = 0;
    v.next = step::show_page;
}

// The block read for the scan is the text before the page: the character just before the
// page is at index block length - 1.
void page_up(viewer &v) {
    const int32_t start = v.page_start;
    if (start == 0) {
        v.next = step::show_page;
        return;
    }
    if (start >= block_size) {
        v.page_start = start - block_size;
        v.block_length = block_size;
    } else {
        v.page_start = 0;
        v.block_length = static_cast<int16_t>(start);
    }
    v.next = step::scan_back;
}

// A read that met the end of the file has the block's rest as zero bytes, which end the
// text; any other failure ends the viewer.
int16_t read_block(viewer &v) {
    clear_window(0);
    std::memset(text_buffer, 0, block_size);
    const int16_t result = read_file(text_buffer, v.name, block_size, v.page_start);
    v.end_flag = result == -1;
    return result == -1 ? 0 : result;
}

int16_t run(viewer &v) {
    for (;;) {
        if (v.next != step::wait_for_key) {
            if (const int16_t failure = read_block(v)) {
                return failure;
            }
            if (v.next == step::show_page) {
                show_page(v);
                v.next = step::wait_for_key;
            } else {
                scan_back(v);
            }
            continue;
        }
        switch (kb_read_key()) {
        case KB_ESC:
            return 0;
        case KB_PGUP:
            page_up(v);
            break;
        case KB_PGDN:
            page_down(v);
            break;
        default:
            break;
        }
    }
}

} // namespace

int16_t view_file_from(const char *name, int16_t mode, int32_t page_start) {
    if (!text_buffer) {
        return VIEW_NOT_STARTED;
    }
    if (!name) {
        return last_error = DOS_PATH_NOT_FOUND;
    }
    con_text_info window{};
    con_get_text_info(&window);
    const int width = window.right - window.left + 1;
    const int height = window.bottom - window.top + 1;
    if (width < 5 || height < 3) {
        return VIEW_WINDOW_TOO_SMALL;
    }
    viewer v{name, mode == 1, static_cast<int16_t>(width - 2), static_cast<int16_t>(height - 1),
             page_start};
    return run(v);
}

extern "C" int16_t view_file(const char *name, int16_t mode) {
    return view_file_from(name, mode, 0);
}
