/* The font loader: loads the glyphs of a font file of 256 characters of 16 scan lines into
 * the character generator, and shows a pop-up for three seconds when the file cannot be
 * opened or read. */
#ifndef FONTLOAD_FONTLOAD_H
#define FONTLOAD_FONTLOAD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A font file: 256 glyphs of 16 scan lines, character 0 first, one byte per scan line. */
enum { FONT_FILE_SIZE = 4096, FONT_GLYPH_BYTES = 16 };

/* The program: loads the font file named by the first argument and returns the exit code,
 * 0 when the font was loaded, 1 when the file cannot be opened, the DOS error number when
 * it cannot be read, DOS_NOT_ENOUGH_MEMORY when its two heap blocks cannot be had. */
int16_t fontload_main(int argc, char **argv);

/* Opens the named font file, reads its first 4096 bytes into `font_buffer` (FONT_FILE_SIZE
 * bytes; what a shorter file lacks stays zero) and loads characters 0 to 254. Returns the
 * exit code as `fontload_main` does. */
int16_t load_font_file(const char *name, uint8_t *font_buffer);

/* Shows " message " in yellow on red at column 30 of row 12 for 3000 ms, then puts the
 * screen, the text window and the attribute back and the cursor at column 1 of the next
 * row (at the window's top-left corner when the cursor was on its last row). */
void popup_error(const char *message);

#ifdef __cplusplus
}
#endif

#endif
