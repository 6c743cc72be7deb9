/* The emulated 80x25 colour text screen: video memory, the text window, the text
 * attribute, the cursor and conio-style output.
 *
 * Video memory is the single source of truth; a front end only shows it. Coordinates are
 * 1-based: screen columns 1 to 80 and rows 1 to 25, window-relative positions counted from
 * the text window's top-left cell. */
#ifndef PLATFORM_PC_CONSOLE_H
#define PLATFORM_PC_CONSOLE_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { CON_COLUMNS = 80, CON_ROWS = 25, CON_CELLS = CON_COLUMNS * CON_ROWS };

/* What `con_get_text_info` reports: the text window in screen coordinates, the text
 * attribute and the cursor relative to the window. */
struct con_text_info {
    uint8_t left, top, right, bottom;
    uint8_t attribute;
    uint8_t cursor_x, cursor_y;
};

/* A null pointer makes any of these functions do nothing: a result is then 0 (con_copy_out,
 * con_copy_in) or -1 (con_printf, con_vprintf for a null format). */

/* Copies the screen rectangle into `dest`, row after row, character then attribute byte of
 * each cell. Returns 1, or 0 (nothing copied) when the rectangle is not on the screen. */
int con_copy_out(int left, int top, int right, int bottom, void *dest);
/* Writes a block laid out as `con_copy_out` makes it back to the rectangle. */
int con_copy_in(int left, int top, int right, int bottom, const void *src);

/* Makes the rectangle the text window and puts the cursor at its top-left cell; a rectangle
 * off the screen or inverted is ignored. */
void con_set_window(int left, int top, int right, int bottom);
void con_get_text_info(struct con_text_info *info);
void con_set_attribute(int attribute);
/* Window-relative; a position outside the window leaves the cursor where it is. */
void con_move_cursor(int x, int y);

/* Writes at the cursor in the text attribute inside the text window: wrap at the right
 * edge, scroll at the bottom, 13 to column 1, 10 one row down, 7 bell, 8 one column left
 * (not beyond column 1); every other byte shows its glyph, 0 included. */
void con_put_char(int c);
/* Prints as printf does, through `con_put_char`; returns the number of bytes, or -1. */
int con_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int con_vprintf(const char *format, va_list args);
/* Writes `length` bytes as `con_put_char` does (the text may hold 0 bytes). */
void con_write(const char *text, int length);

/* The cursor shape in scan lines: 6,7 is an underline cursor, 16,0 (start above end) hides
 * it. */
void con_set_cursor_shape(int start, int end);

/* The program draws the whole screen from now on, as the window library does: the front
 * end starts now, if it has not yet (so that from here on every way out of the program
 * restores the terminal and removes the files registered with dos_remove_on_abort, and a
 * write beyond the file-size limit fails as a write), and shows the screen on a screen of
 * the program's own, giving the user's screen back at the end. */
void con_use_whole_screen(void);
/* 1 while the user sees the screen; 0 while the display cannot show it (a terminal too
 * small for what the program drew). */
int con_screen_seen(void);

#ifdef __cplusplus
}
#endif

#endif
