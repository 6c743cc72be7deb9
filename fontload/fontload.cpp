#include "fontload/fontload.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/devices.h"
#include "platform/pc/psf_font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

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

// A PSF font is read whole, up to this size; console fonts are a few kilobytes.
constexpr unsigned largest_psf_file = 1 << 20;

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

} // extern "C"

namespace {

// Reads the rest of the open file after the `font` bytes of its start; 0 or the DOS error
// number of the read that failed.
int read_rest(int handle, const uint8_t *font, unsigned start, std::vector<uint8_t> &file) {
    file.assign(font, font + start);
    std::array<uint8_t, FONT_FILE_SIZE> chunk{};
    unsigned transferred = 0;
    do {
        if (const int error = dos_read(handle, chunk.data(), chunk.size(), &transferred)) {
            return error;
        }
        file.insert(file.end(), chunk.begin(), chunk.begin() + transferred);
    } while (transferred > 0 && file.size() < largest_psf_file);
    return 0;
}

// Why a PSF font is refused, for the user's shell.
std::string refusal(const platform::psf_font &font) {
    if (font.result == platform::psf_font::outcome::other_size) {
        return "fontload: the PSF font's glyphs are " + std::to_string(font.width) + "x" +
               std::to_string(font.height) + " dots; fontload loads fonts of 8x16 glyphs";
    }
    return "fontload: the PSF font ends before its last glyph";
}

// A font file that is a PSF font (gzip-compressed or not) gives its glyphs in code page
// 437's order; any other file is the character generator's table itself. 0 or the exit code.
int16_t font_from_file(int handle, uint8_t *font, unsigned transferred) {
    if (!platform::may_be_psf_font({font, transferred})) {
        return 0;
    }
    std::vector<uint8_t> file;
    if (const int error = read_rest(handle, font, transferred, file)) {
        popup_error(read_error);
        return static_cast<int16_t>(error);
    }
    const platform::psf_font psf = platform::read_psf_font(file);
    switch (psf.result) {
    case platform::psf_font::outcome::not_psf:
        return 0;
    case platform::psf_font::outcome::font:
        std::copy(psf.glyphs.begin(), psf.glyphs.end(), font);
        return 0;
    case platform::psf_font::outcome::other_size:
    case platform::psf_font::outcome::cut_short:
        break;
    }
    dos_say_at_exit(refusal(psf).c_str());
    popup_error(no_font_file);
    return 1;
}

} // namespace

extern "C" {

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
    if (const int16_t refused = font_from_file(handle, font, transferred)) {
        return refused;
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
