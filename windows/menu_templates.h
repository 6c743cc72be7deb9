/* Menu templates: lists of text lines stored in the numbered 2000-byte records of
 * MENUTEMP.DAT, each line ended by "\r" and the rest of the record 0 bytes, and printed
 * later line under line at a position of the current window. */
#ifndef WINDOWS_MENU_TEMPLATES_H
#define WINDOWS_MENU_TEMPLATES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* MENUTEMP.DAT slot n from and to the first 2000 bytes of `screen_work`. Return 0 or
 * `last_error`; a slot beyond the end of the file reads as -1. */
int16_t menu_slot_write(int16_t slot);
int16_t menu_slot_read(int16_t slot);

/* Before `init_window` (and after `end_window`) each of these returns 1
 * (DOS_INVALID_FUNCTION) and stores, reads and shows nothing. */

/* Stores the n strings that follow as the template of the slot; 1 and nothing stored when
 * one of them is null. The count is an int, the type it has once promoted, as the last
 * named parameter before "..." must be. */
int16_t put_menu(int16_t slot, int n, ...);
/* Prints the template's lines at column x, rows y, y + 1, ... of the current text window,
 * as many as the window has rows inside its frame. Empty lines are left out. */
int16_t show_menu(int16_t slot, int16_t x, int16_t y);

#ifdef __cplusplus
}
#endif

#endif
