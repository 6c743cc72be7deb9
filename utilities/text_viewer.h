/* The text viewer: a text file page by page inside the current window, read in blocks of
 * 2000 bytes into `text_buffer`, so that a file of any length up to what 32-bit offsets
 * reach is shown while only one block is held. */
#ifndef UTILITIES_TEXT_VIEWER_H
#define UTILITIES_TEXT_VIEWER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* The current text window is narrower than 5 or lower than 3 cells: it has no room for
     * one text column and one text row inside its frame and margins. */
    VIEW_WINDOW_TOO_SMALL = -2,
    /* Called before `init_window` has made `text_buffer` (or after `end_window`). */
    VIEW_NOT_STARTED = 1
};

/* Shows the file `name` in the current text window, which a framed window has made
 * current: the text in the window's columns 3 to W - 2 and rows 2 to H - 1 (W and H its
 * size, frame included), in the current text attribute. PgDn shows the next page, PgUp
 * the previous one, other keys are ignored. Mode 1 wraps a line longer than the text
 * area onto further rows; any other mode shows its first columns and passes over the rest.
 * Returns 0 when the user leaves with Esc (the page stays on the screen), the result of
 * `read_file` when the file cannot be read (the window's interior left cleared), or
 * VIEW_WINDOW_TOO_SMALL, with nothing changed, when the window is too small. A null name is
 * refused with DOS_PATH_NOT_FOUND (3) and a call before `init_window` with VIEW_NOT_STARTED,
 * both with nothing changed. */
int16_t view_file(const char *name, int16_t mode);

#ifdef __cplusplus
}
#endif

#endif
