/* Number and date fields: a number in caller memory edited as decimal text in a field of
 * the line editor, and the accepted text turned back into the number. */
#ifndef FIELDS_NUMERIC_FIELDS_H
#define FIELDS_NUMERIC_FIELDS_H

#include <stdint.h>

#include "fields/line_editor.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* The typed number does not fit the field's type; the caller's number keeps the value
     * it had when the field was shown. */
    FIELD_TOO_BIG = 2
};

/* Edits *number in a field of n positions (1 to 5) at column x, row y of the current text
 * window. The first position takes a digit or the minus sign, the others digits. On entry
 * a number that an n-digit field cannot show is set to 0 in caller memory, and stays 0
 * whatever the outcome: the field shows -(10^(n-1) - 1) to 10^n - 1, at most 32767.
 * Returns FIELD_ACCEPTED (*number is the typed value), FIELD_ESCAPED, FIELD_NO_MEMORY,
 * FIELD_TOO_BIG (a value outside -32767 to 32767) or FIELD_REFUSED (a null pointer or n
 * outside 1 to 5: nothing shown or changed). */
int16_t edit_int(int16_t *number, int16_t n, int16_t x, int16_t y);

/* The same for a 32-bit number in a field of 1 to 10 positions; the widest field shows up
 * to 2147483647, and the accepted values are -2147483647 to 2147483647. */
int16_t edit_long(int32_t *number, int16_t n, int16_t x, int16_t y);

/* Edits three numbers, parts[0] to parts[2], as the two-digit groups of the 8-position
 * field dd/dd/dd at column x, row y; a part outside 0 to 99 shows as 00. On Enter each
 * group typed up to the cursor is stored into its part, in order (typing 1 2 and Enter
 * stores 12 into part 0 only); parts are not range-checked. Returns FIELD_ACCEPTED,
 * FIELD_ESCAPED, FIELD_NO_MEMORY, or FIELD_REFUSED for a null pointer. */
int16_t edit_date(int16_t *parts, int16_t x, int16_t y);

#ifdef __cplusplus
}
#endif

#endif
