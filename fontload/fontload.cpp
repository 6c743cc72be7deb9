#include "fontload/fontload.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/devices.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const char no_font_file[] = "No Font file found!";
const char read_error[] = "Read error!";
const char not_enough_memory[] = "Not enough memory!";

// The file is opened for reading and writing, so a read-only font file counts as missing.
constexpr int open_read_write = 2;

// Room for a DOS path of 19 characters and its terminating zero; a longer name gets a
// buffer of its own length, so that no name is ever cut.
constexpr size_t name_buffer_size = 20;

// The character generator takes characters 0 to 254: character 255 keeps its glyph.
constexpr int loaded_characters = 255;

// The pop-up: the rectangle it may cover, where the message goes, in which colours
// (yellow on red), and for how long.
constexpr int popup_left = 27, popup_top = 12, popup_right = 53, popup_bottom = 15;
constexpr size_t popup_bytes = 2 * (popup_right - popup_left + 1) * (popup_bottom - popup_top + 1);
constexpr int message_column = 30, message_row = 12;
constexpr int popup_attribute = 0x4e;
constexpr unsigned popup_milliseconds = 3000;

// The program's two heap blocks, held until the process ends.
uint8_t *font_buffer;
char *name_buffer;

} // namespace

extern "C" {

void popup_error(const char *message) {
    con_text_info before{};
    con_get_text_info(&before);
    std::array<uint8_t, popup_bytes> covered{};
    con_copy_out(popup_left, popup_top, popup_right, popup_bottom, covered.data());

    con_set_attribute(popup_attribute);
    con_set_window(1, 1, CON_COLUMNS, CON_ROWS);
    con_move_cursor(message_column, message_row);
    con_printf(" %s ", message);
    dos_delay(popup_milliseconds);
    if (!con_screen_seen()) {
        dos_say_at_exit(message); // the terminal was too small to show the pop-up
    }

    con_set_window(before.left, before.top, before.right, before.bottom);
    con_set_attribute(before.attribute);
    con_copy_in(popup_left, popup_top, popup_right, popup_bottom, covered.data());
    // Below the window's last row the move is refused, and the cursor stays at the
    // window's top-left corner, where setting the window put it.
    con_move_cursor(1, before.cursor_y + 1);
}

int16_t load_font_file(const char *name, uint8_t *font) {
    int handle = 0;
    if (dos_open(name, open_read_write, &handle) != 0) {
        popup_error(no_font_file);
        return 1;
    }
    std::memset(font, 0, FONT_FILE_SIZE);
    unsigned transferred = 0;
    const int error = dos_read(handle, font, FONT_FILE_SIZE, &transferred);
    if (error != 0) {
        // The handle is left to the end of the process to close.
        popup_error(read_error);
        return static_cast<int16_t>(error);
    }
    dos_close(handle);
    video_load_font(font, FONT_GLYPH_BYTES, 0, 0, loaded_characters);
    return 0;
}

int16_t fontload_main(int argc, char **argv) {
    const char *argument = argc > 1 ? argv[1] : "";
    font_buffer = static_cast<uint8_t *>(dos_alloc(FONT_FILE_SIZE));
    name_buffer =
        static_cast<char *>(dos_alloc(std::max(name_buffer_size, std::strlen(argument) + 1)));
    if (!font_buffer || !name_buffer) {
        popup_error(not_enough_memory);
        return DOS_NOT_ENOUGH_MEMORY;
    }
    std::strcpy(name_buffer, argument);
    return load_font_file(name_buffer, font_buffer);
}

} // extern "C"
