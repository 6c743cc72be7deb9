/* Drawing: framed, filled, shadowed windows, separator lines, text at window positions and
 * the cursor. Each operation copies the whole screen into `screen_work`, changes cells
 * there and copies it back; before `init_window` (and after `end_window`) there is none,
 * and each of them draws nothing and returns 1 (DOS_INVALID_FUNCTION). The cursor calls
 * work on the console alone. */
#ifndef WINDOWS_WINDOW_DRAWING_H
#define WINDOWS_WINDOW_DRAWING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Draws the window and makes it, frame included, the console's text window in attribute
 * fg + 16 * bg. Stores the 13 values in `active_pair.current`. */
int16_t draw_window(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t frame_style,
                    int16_t shadow_kind, int16_t fg, int16_t bg, int16_t shadow_side,
                    int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char, int16_t fill_char);
/* first at (x1, y), middle from x1 + 1 to x2 - 1, last at (x2, y); characters only. */
int16_t draw_hline(int16_t first, int16_t middle, int16_t last, int16_t x1, int16_t x2, int16_t y);
/* The same down column x from y1 to y2. */
int16_t draw_vline(int16_t first, int16_t middle, int16_t last, int16_t x, int16_t y1, int16_t y2);
/* Fills the interior of the current text window (inside a one-cell frame) with `ch`. */
int16_t clear_window(int16_t ch);
/* Prints at column x, row y of the current text window in the text attribute. Returns 0;
 * 1, printing nothing, for a null format too. */
int16_t print_at(int16_t x, int16_t y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int16_t move_cursor(int16_t x, int16_t y);
void cursor_on(void);
void cursor_off(void);

#ifdef __cplusplus
}
#endif

#endif
