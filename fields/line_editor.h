/* The line editor: one line of text typed into a fixed-width masked field at a position
 * of the console's current text window. */
#ifndef FIELDS_LINE_EDITOR_H
#define FIELDS_LINE_EDITOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the input fields. */
enum {
    FIELD_ACCEPTED = 0,  /* ended with Enter */
    FIELD_NO_MEMORY = 1, /* a working buffer could not be allocated; nothing shown or changed */
    FIELD_ESCAPED = 27,  /* ended with Esc; the caller's value is unchanged */
    /* The arguments describe no field that can be shown: a null pointer, a template of no
     * characters or of more than 80, a mask shorter than the template, or a mask without
     * an editable position among its first n characters. Nothing was shown or changed. */
    FIELD_REFUSED = -1
};

/* Edits `text` in a field of n = strlen(field_template) positions, position i at column
 * x + i of row y. Character i of `mask` is the class of position i: a blank makes it a
 * literal position that shows character i of the template and is never typed into; any
 * other character says which keys the position accepts:
 *
 *   *  every printable ASCII character except " and ~     9  digits
 *   #  digits and -            F  digits, - and .          e  digits, + - . E e
 *   h  hexadecimal digits, -   o  octal digits, -          A  letters, digits, blank
 *   u  as A, stored upper case l  as A, stored lower case  U  A to Z     L  a to z
 *   Y  Y y N n                 T  T t F f
 *   any other character: every key but Enter, Esc and Backspace, keys of code 0 included
 *
 * Keys are the character codes of BIOS keys (keys without a character have code 0).
 * Typing moves the cursor on and skips literal positions; at the last editable position
 * further characters replace the one there. Backspace empties the editable position before
 * the cursor. The first key, unless Enter or Backspace, clears the initial value.
 *
 * initial_flag 1: the field starts with `text` when it has at most n characters. On Enter
 * the typed text (with the template's literal characters unless literal_flag is 1, and
 * only codes 32 to 126 of the typed ones) replaces `text`; an empty result, or Enter with
 * nothing in front of the cursor, keeps `text` (the latter shows its first n characters
 * again in the field).
 * `text` must hold n + 1 bytes. Stored control characters show as their glyphs.
 *
 * Returns FIELD_ACCEPTED, FIELD_ESCAPED, FIELD_NO_MEMORY or FIELD_REFUSED. */
int16_t edit_line(char *text, const char *field_template, const char *mask, int16_t x, int16_t y,
                  int16_t literal_flag, int16_t initial_flag);

#ifdef __cplusplus
}
#endif

#endif
