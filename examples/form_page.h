/* The form page: a framed window of five labelled fields, each of its own mask, edited one
 * after the other with the form field editor. A program on the library shows it and takes
 * the values back. */
#ifndef EXAMPLES_FORM_PAGE_H
#define EXAMPLES_FORM_PAGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The fields' sizes: each holds its field's width and the terminating 0. */
enum {
    FORM_NAME_SIZE = 21,  /* letters, upper case */
    FORM_NUMBER_SIZE = 7, /* digits */
    FORM_HEX_SIZE = 5,    /* hexadecimal digits, a minus sign in front */
    FORM_ANSWER_SIZE = 2, /* Y, y, N or n */
    FORM_NOTE_SIZE = 41   /* any text */
};

typedef struct form_values {
    char name[FORM_NAME_SIZE];
    char number[FORM_NUMBER_SIZE];
    char hex[FORM_HEX_SIZE];
    char answer[FORM_ANSWER_SIZE];
    char note[FORM_NOTE_SIZE];
} form_values;

/* What the form ended with. FIELD_NO_MEMORY (1) of the fields' header can come back too. */
enum { FORM_ACCEPTED = 0, FORM_LEFT = 2 };

/* Draws the form's window over the middle of the screen, shows `values` in the fields and
 * lets the user edit them, the cursor on. Tab, Down and Enter go to the next field,
 * Shift-Tab and Up to the one before (both wrap around), PgUp to the first and PgDn to the
 * last. F10, or Enter on the last field, accepts: `values` takes what the fields show and
 * the result is FORM_ACCEPTED. Esc leaves the form with `values` as they were (FORM_LEFT).
 * The window stays on the screen and the cursor is switched off. A value longer than its
 * field is shown empty. */
int16_t run_form_page(form_values *values);

#ifdef __cplusplus
}
#endif

#endif
