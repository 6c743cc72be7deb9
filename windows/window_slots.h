/* Window slots: windows stacked through the numbered records of WIN.DAT, and whole-screen
 * snapshots in the records of SCREEN.DAT.
 *
 * A slot record is 4056 bytes at offset 4056 * slot: the screen image (4000 bytes), then
 * `active_pair` as 28 little-endian signed 16-bit words, `previous` fields 1 to 14 first and
 * `current` fields 1 to 14 after them. Opening a window saves the screen behind it and the
 * parameters of the window that was current into its slot; closing it puts both back, so
 * windows are closed in the reverse order of opening. SCREEN.DAT slot 0 is scratch for
 * `show_window` and `move_window`. */
#ifndef WINDOWS_WINDOW_SLOTS_H
#define WINDOWS_WINDOW_SLOTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Before `init_window` (and after `end_window`) there are no swap files: each of these
 * returns 1 (DOS_INVALID_FUNCTION) and reads, writes and draws nothing. */

enum { SLOT_PAIR_OFFSET = 4000, SLOT_PAIR_SIZE = 56 };

/* WIN.DAT slot n from and to the first 4000 bytes of `screen_work` and `active_pair`.
 * Return 0 or `last_error`; a slot beyond the end of the file reads as -1. */
int16_t win_slot_write(int16_t slot);
int16_t win_slot_read(int16_t slot);
/* SCREEN.DAT slot n: the whole screen and `active_pair` are written; reading puts them back
 * and sets the text window and attribute of `active_pair.current`. */
int16_t screen_slot_write(int16_t slot);
int16_t screen_slot_read(int16_t slot);

/* Saves the screen and `active_pair` in the slot, then draws the window (arguments as for
 * `draw_window`). A window opened in slot 0 never becomes `current_slot`. */
int16_t open_window(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t frame_style, int16_t shadow_kind, int16_t fg, int16_t bg,
                    int16_t shadow_side, int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char,
                    int16_t fill_char);
/* Puts back the screen, the window parameters, the text window and the attribute that the
 * slot saved. */
int16_t close_window(int16_t slot);
/* Stores the window's parameters in its slot without drawing it. */
int16_t define_window(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom,
                      int16_t frame_style, int16_t shadow_kind, int16_t fg, int16_t bg,
                      int16_t shadow_side, int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char,
                      int16_t fill_char);
/* Opens the window stored in the slot over the present screen; `hide_window` closes it. */
int16_t show_window(int16_t slot);
int16_t hide_window(int16_t slot);
/* Moves the window of `current_slot`, frame and contents, so that its top-left corner lies
 * at column x, row y; the snapshot of `save_screen` stays as it was. */
int16_t move_window(int16_t x, int16_t y);

#ifdef __cplusplus
}
#endif

#endif
