/* Screen files: files of 2000-byte records shipped beside a program, record n at offset
 * 2000 * n. A record is either a character map of the 80x25 screen (one byte a cell, row
 * after row) or text lines ended by "\r". */
#ifndef WINDOWS_SCREEN_FILES_H
#define WINDOWS_SCREEN_FILES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Before `init_window` (and after `end_window`) each of these returns 1
 * (DOS_INVALID_FUNCTION) and reads and shows nothing; a null name gives DOS_PATH_NOT_FOUND
 * (3), as a missing file does. */

/* Lays the record, read as a character map, over the current text window, frame included:
 * blanks and 0 bytes let the screen show through, and the attributes stay. 0 or
 * `last_error`. */
int16_t show_screen_file(int16_t record, const char *name);
/* Prints the record's lines at column 3, rows 2, 3, ... of the current text window; empty
 * lines are left out. 0 or `last_error`. */
int16_t show_text_record(int16_t record, const char *name);
/* Copy a prepared file over "menutemp.dat" or "win.dat" in the current directory; the
 * result is that of `copy_file`. */
int16_t load_menu_file(const char *name);
int16_t load_window_file(const char *name);

#ifdef __cplusplus
}
#endif

#endif
