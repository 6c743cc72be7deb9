// The screen the console stage shows the character generator's glyphs on, in a program:
// the 256 characters in 8 rows of 32 from column 25 of row 6 on, in light grey on black, a
// caption centred on row 3 and the cursor at the bottom-left. At a key the font file named
// is loaded by fontload's own loader, while the screen stays; the next key ends the
// program, status 0 (or fontload's status when the font does not load).
#include "fontload/fontload.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"

#include <array>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    std::array<uint8_t, 4000> cells{};
    for (size_t cell = 0; cell < 2000; ++cell) {
        cells[2 * cell] = ' ';
        cells[2 * cell + 1] = 0x07;
    }
    for (int k = 0; k < 256; ++k) {
        const int column = 24 + k % 32, row = 5 + k / 32;
        cells[static_cast<size_t>(2 * (row * 80 + column))] = static_cast<uint8_t>(k);
    }
    con_copy_in(1, 1, 80, 25, cells.data());
    const std::string caption = argc > 2 ? argv[2] : "";
    con_move_cursor(static_cast<int>(80 - caption.size()) / 2 + 1, 3);
    con_printf("%s", caption.c_str());
    con_move_cursor(1, 25);
    kb_read_key();
    std::array<uint8_t, FONT_FILE_SIZE> font{};
    if (argc > 1) {
        if (const int16_t status = load_font_file(argv[1], font.data())) {
            dos_exit(status);
        }
    }
    kb_read_key();
    dos_exit(0);
}
