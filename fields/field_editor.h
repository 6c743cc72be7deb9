/* The form field editor: one line of text edited in a fixed-width masked field of a form,
 * with the cursor keys, insert and overwrite, Backspace and Del. Keys the field does not use
 * end the editing and are handed back, so that the form moves to another field on them. */
#ifndef FIELDS_FIELD_EDITOR_H
#define FIELDS_FIELD_EDITOR_H

#include <stdint.h>

#include "fields/line_editor.h"
#include "platform/pc/key_names.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* Ended with Esc (or another key of character 27, such as Ctrl-[): `text` is
     * unchanged. FIELD_ACCEPTED (0) is Enter, FIELD_NO_MEMORY (1) and FIELD_REFUSED (-1)
     * are as for `edit_line`. */
    FIELD_ESC = KB_ESC /* 283 */
};

/* The keys a form moves on are named in platform/pc/key_names.h (KB_TAB, KB_SHIFT_TAB,
 * KB_UP, KB_DOWN, KB_PGUP, KB_PGDN, KB_F1 to KB_F10 and their shift states). */

/* Edits `text` in a field of n = strlen(mask) positions (1 to 79) at column x, row y of
 * the current text window: position i at column x + i, and the cell at x + n, behind the
 * field, always empty. The whole field is drawn after every key in the current text
 * attribute. The cursor stands on positions 0 to n - 1 and starts on position 0.
 *
 * Character i of `mask` says what may be typed at position i:
 *   9  digits                 #  digits and -
 *   F  digits and ., - at position 0 only         e  digits, - . E e
 *   h  hexadecimal digits, - at position 0 only   o  octal digits, - at position 0 only
 *   A  letters and digits     u  letters, stored upper case     l  letters, stored lower case
 *   U  A to Z                 L  a to z           Y  Y y N n    T  T t F f
 *   any other character (such as * or a blank): every character from 1 to 127
 * A character the position does not take is ignored. Characters are stored as typed
 * (after the case of u and l); control characters show as their glyphs.
 *
 * Keys: a character types over the one under the cursor, or is inserted there while the
 * BIOS Insert state is on (the last character of a full field is then lost); the cursor
 * moves on. Left, Right, Home and End move the cursor (End behind the text; Right at the
 * end of the text first appends a blank). Backspace removes the character before the
 * cursor, at position 0 the one under it; Del the one under the cursor. Ins only toggles
 * the Insert state.
 *
 * Enter (any key of character 13, Ctrl-M included) copies the text into `text` and
 * returns FIELD_ACCEPTED. Esc (any key of character 27, Ctrl-[ included) shows the
 * unchanged `text` in the field again and returns FIELD_ESC. (A key of character 13 or 27
 * other than Enter and Esc would otherwise leave a gap in the field whose characters show
 * but are not returned.) Every other key without a character, or with a character from
 * 128 to 255, and Tab, is an exit key: the text is copied into `text` and shown in the
 * field, and the key's code is returned: Tab, Shift-Tab, the arrows Up and Down, PgUp,
 * PgDn, the function keys in every shift state, Ctrl and Alt combinations without a
 * character, and the code page 437 characters above 127 (typed with Alt and the keypad, or
 * as UTF-8 on the terminal), which are therefore never typed into a field. The result is
 * the 16-bit key code as int16_t: codes from 0x8000 up (Ctrl-Up is 0x8D00) come back
 * negative, so compare (uint16_t)result.
 *
 * `options` makes groups of keys inert (they change nothing); other characters are
 * ignored, and only upper case letters count:
 *   A  every key pressed while Alt is held       C  every key pressed while Ctrl is held
 *   E  Esc, so the editing cannot be abandoned   F  F1 to F10 and Alt-F1 to Alt-F10
 *   P  the characters 7, 9, 10, 11 and 12 (Tab among them)
 *   T  Tab and Shift-Tab                         U  Up, Down, PgUp and PgDn
 *
 * `text` must hold n + 1 bytes. The editor never changes the Insert state or the cursor
 * shape. Returns FIELD_ACCEPTED, FIELD_ESC, an exit key's code, FIELD_NO_MEMORY (a working
 * buffer could not be allocated: nothing shown, `text` unchanged) or FIELD_REFUSED (a null
 * pointer, a mask of no characters or of more than 79, or a `text` longer than the mask:
 * nothing shown, `text` unchanged). Pass "" for no options. */
int16_t edit_field(char *text, const char *mask, int16_t x, int16_t y, const char *options);

#ifdef __cplusplus
}
#endif

#endif
