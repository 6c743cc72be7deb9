// Window slots in WIN.DAT and screen snapshots in SCREEN.DAT.
//
// The parameters in a record are written word by word in little-endian order, so that the
// files mean the same whatever the host's layout of `window_param_pair`.
#include "windows/window_slots.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "windows/block_transfer.h"
#include "windows/screen_image.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <array>

namespace {

using packed_pair = std::array<uint8_t, SLOT_PAIR_SIZE>;

// The fields of `window_params` in their order on disk.
constexpr std::array<int16_t window_params::*, 14> param_fields{
    &window_params::left,      &window_params::top,         &window_params::right,
    &window_params::bottom,    &window_params::frame_style, &window_params::shadow_kind,
    &window_params::fg,        &window_params::bg,          &window_params::shadow_side,
    &window_params::shadow_fg, &window_params::shadow_bg,   &window_params::frame_char,
    &window_params::fill_char, &window_params::slot,
};

void pack_params(const window_params &params, uint8_t *bytes) {
    for (int16_t window_params::*field : param_fields) {
        const auto word = static_cast<uint16_t>(params.*field);
        *bytes++ = static_cast<uint8_t>(word & 0xff);
        *bytes++ = static_cast<uint8_t>(word >> 8);
    }
}

void unpack_params(const uint8_t *bytes, window_params &params) {
    for (int16_t window_params::*field : param_fields) {
        params.*field = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
        bytes += 2;
    }
}

packed_pair pack_pair(const window_param_pair &pair) {
    packed_pair bytes{};
    pack_params(pair.previous, bytes.data());
    pack_params(pair.current, bytes.data() + SLOT_PAIR_SIZE / 2);
    return bytes;
}

void unpack_pair(const packed_pair &bytes, window_param_pair &pair) {
    unpack_params(bytes.data(), pair.previous);
    unpack_params(bytes.data() + SLOT_PAIR_SIZE / 2, pair.current);
}

packed_pair record_pair(const uint8_t *record) {
    packed_pair bytes{};
    std::copy(record + SLOT_PAIR_OFFSET, record + SLOT_RECORD_SIZE, bytes.begin());
    return bytes;
}

int32_t slot_offset(int16_t slot) {
    return int32_t{SLOT_RECORD_SIZE} * slot;
}

// A WIN.DAT slot that cannot be opened reports the open's own error number; any later
// failure reports `last_error`.
int16_t win_slot_result(block_transfer &file) {
    return file.open_error() != 0 ? file.open_error() : file.result();
}

// A slot record is written whole, in one piece: the screen image (in a buffer of a whole
// record's size), then the pair of parameters packed behind it.
void write_slot(block_transfer &file, block_transfer::file *record, uint8_t *image,
                const window_param_pair &params) {
    const packed_pair pair = pack_pair(params);
    std::copy(pair.begin(), pair.end(), image + SLOT_PAIR_OFFSET);
    file.write(record, image, SLOT_RECORD_SIZE);
}

// A slot record is read whole into `screen_work` and `active_pair`; false after a failure,
// `active_pair` then as it was.
bool read_slot(block_transfer &file, block_transfer::file *record) {
    if (!file.read(record, screen_work, SLOT_RECORD_SIZE)) {
        return false;
    }
    unpack_pair(record_pair(screen_work), active_pair);
    return true;
}

// The console takes the text window and attribute of the window `params` describes.
void enter_window(const window_params &params) {
    con_set_attribute(params.fg + 16 * params.bg);
    con_set_window(params.left, params.top, params.right, params.bottom);
}

window_params params_of(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom,
                        int16_t frame_style, int16_t shadow_kind, int16_t fg, int16_t bg,
                        int16_t shadow_side, int16_t shadow_fg, int16_t shadow_bg,
                        int16_t frame_char, int16_t fill_char) {
    return {left, top,         right,     bottom,    frame_style, shadow_kind, fg,
            bg,   shadow_side, shadow_fg, shadow_bg, frame_char,  fill_char,   slot};
}

void draw_window_of(const window_params &w) {
    draw_window(w.left, w.top, w.right, w.bottom, w.frame_style, w.shadow_kind, w.fg, w.bg,
                w.shadow_side, w.shadow_fg, w.shadow_bg, w.frame_char, w.fill_char);
}

// While a window moves, `screen_save` is scratch; the snapshot it holds waits in SCREEN.DAT
// record 0.
int16_t park_snapshot() {
    block_transfer file;
    write_slot(file, file.open_at(screen_path, 0), screen_save, snapshot_pair);
    return file.result();
}

int16_t unpark_snapshot() {
    const int16_t failed = read_file(screen_save, screen_path, SLOT_RECORD_SIZE, 0);
    if (failed != 0) {
        return failed;
    }
    unpack_pair(record_pair(screen_save), snapshot_pair);
    return 0;
}

bool on_screen(int column, int row) {
    return column >= 1 && column <= CON_COLUMNS && row >= 1 && row <= CON_ROWS;
}

// Copies the cells of the window at `from` in `screen_save` to its place `to` in
// `screen_work`, frame and contents, character and attribute; cells off the screen stay.
void carry_window_cells(const window_params &from, const window_params &to) {
    for (int row = to.top; row <= to.bottom; ++row) {
        for (int column = to.left; column <= to.right; ++column) {
            const int old_column = column - to.left + from.left;
            const int old_row = row - to.top + from.top;
            if (!on_screen(column, row) || !on_screen(old_column, old_row)) {
                continue;
            }
            const uint8_t *old_cell = image_cell(screen_save, old_column, old_row);
            uint8_t *cell = image_cell(screen_work, column, row);
            cell[0] = old_cell[0];
            cell[1] = old_cell[1];
        }
    }
}

} // namespace

extern "C" {

int16_t win_slot_write(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    block_transfer file;
    write_slot(file, file.open_at(win_path, slot_offset(slot)), screen_work, active_pair);
    return win_slot_result(file);
}

int16_t win_slot_read(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    block_transfer file;
    read_slot(file, file.open_at(win_path, slot_offset(slot)));
    return win_slot_result(file);
}

int16_t screen_slot_write(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    block_transfer file;
    block_transfer::file *record = file.open_at(screen_path, slot_offset(slot));
    if (!file.good()) {
        return file.result();
    }
    copy_screen_to(screen_work);
    write_slot(file, record, screen_work, active_pair);
    return file.result();
}

int16_t screen_slot_read(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    block_transfer file;
    const bool read = read_slot(file, file.open_at(screen_path, slot_offset(slot)));
    file.close();
    if (!read) {
        return file.result();
    }
    copy_to_screen(screen_work);
    enter_window(active_pair.current);
    return 0;
}

int16_t open_window(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t frame_style, int16_t shadow_kind, int16_t fg, int16_t bg,
                    int16_t shadow_side, int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char,
                    int16_t fill_char) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    copy_screen_to(screen_work);
    active_pair.previous = active_pair.current;
    active_pair.current = params_of(slot, left, top, right, bottom, frame_style, shadow_kind, fg,
                                    bg, shadow_side, shadow_fg, shadow_bg, frame_char, fill_char);
    const int16_t failed = win_slot_write(slot);
    if (failed != 0) {
        return failed;
    }
    draw_window_of(active_pair.current);
    if (slot != 0) {
        current_slot = slot;
    }
    return 0;
}

int16_t close_window(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    const int16_t failed = win_slot_read(slot);
    if (failed != 0) {
        return failed;
    }
    copy_to_screen(screen_work);
    active_pair.current = active_pair.previous;
    current_slot = active_pair.current.slot;
    enter_window(active_pair.current);
    return 0;
}

int16_t define_window(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom,
                      int16_t frame_style, int16_t shadow_kind, int16_t fg, int16_t bg,
                      int16_t shadow_side, int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char,
                      int16_t fill_char) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    active_pair.current = params_of(slot, left, top, right, bottom, frame_style, shadow_kind, fg,
                                    bg, shadow_side, shadow_fg, shadow_bg, frame_char, fill_char);
    return win_slot_write(slot);
}

// The slot's parameters are read through `active_pair`, which SCREEN.DAT slot 0 then puts
// back together with the screen, so that the window opens over the present state.
int16_t show_window(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    int16_t failed = screen_slot_write(0);
    if (failed != 0) {
        return failed;
    }
    failed = win_slot_read(slot);
    if (failed != 0) {
        return failed;
    }
    const window_params w = active_pair.current;
    failed = screen_slot_read(0);
    if (failed != 0) {
        return failed;
    }
    return open_window(slot, w.left, w.top, w.right, w.bottom, w.frame_style, w.shadow_kind, w.fg,
                       w.bg, w.shadow_side, w.shadow_fg, w.shadow_bg, w.frame_char, w.fill_char);
}

int16_t hide_window(int16_t slot) {
    return close_window(slot);
}

// The window is closed, its slot rewritten with the background and the new place, drawn
// there afresh (frame, fill and shadow) and then given the cells it showed at the old place.
int16_t move_window(int16_t x, int16_t y) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    con_text_info before{};
    con_get_text_info(&before);
    const window_param_pair kept = active_pair;
    const window_params &old_place = kept.current;

    const int16_t park_failed = park_snapshot();
    if (park_failed != 0) {
        return park_failed;
    }
    copy_screen_to(screen_save);
    close_window(current_slot);

    active_pair.previous = active_pair.current;
    window_params &moved = active_pair.current;
    moved = old_place;
    moved.left = x;
    moved.top = y;
    moved.right = static_cast<int16_t>(x + old_place.right - old_place.left);
    moved.bottom = static_cast<int16_t>(y + old_place.bottom - old_place.top);
    const int16_t write_failed = win_slot_write(moved.slot);
    if (write_failed != 0) {
        // A move that cannot be recorded must not cost the caller the snapshot, nor the
        // error that the failed write left.
        const int16_t error = last_error;
        unpark_snapshot();
        last_error = error;
        return write_failed;
    }
    draw_window_of(moved);
    carry_window_cells(old_place, moved);
    current_slot = moved.slot;
    copy_to_screen(screen_work);
    con_move_cursor(before.cursor_x, before.cursor_y);
    return unpark_snapshot();
}

} // extern "C"
