/* The yes/no prompt: a one-letter answer typed at one position of the current text
 * window. */
#ifndef FIELDS_YES_NO_PROMPT_H
#define FIELDS_YES_NO_PROMPT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prints default_text at column x, row y and reads keys with echo at (x, y) until Enter.
 * The first character of default_text is the default answer; F, T, f or t make a
 * true/false question (answers T t F f), any other character a yes/no question (answers
 * Y y N n). An answer of the question's kind becomes the answer and stays shown; an
 * answer of the other kind brings back the default. Any other key (also each of the two
 * codes of a key without a character, 0 and then its scan code) shows the current answer
 * again, so that the letter shown is always the one Enter takes. A null default_text
 * counts as an empty one (nothing printed, the answer no).
 * Returns 1 when the answer on Enter is Y, y, T or t, otherwise 0. */
int16_t ask_yes_no(int16_t x, int16_t y, const char *default_text);

#ifdef __cplusplus
}
#endif

#endif
