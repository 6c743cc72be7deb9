/* The fields' public headers are plain C: this file compiles them as C. */
#include "fields/field_editor.h"
#include "fields/line_editor.h"
#include "fields/numeric_fields.h"
#include "fields/yes_no_prompt.h"

/* Spelling out the full signatures makes the C compiler diagnose a header whose parameter or
   result types have changed. Taking the addresses also makes the linker look for the functions
   under their C names. */
int16_t (*const c_line_field)(char *, const char *, const char *, int16_t, int16_t, int16_t,
                              int16_t) = edit_line;
int16_t (*const c_int_field)(int16_t *, int16_t, int16_t, int16_t) = edit_int;
int16_t (*const c_long_field)(int32_t *, int16_t, int16_t, int16_t) = edit_long;
int16_t (*const c_date_field)(int16_t *, int16_t, int16_t) = edit_date;
int16_t (*const c_yes_no)(int16_t, int16_t, const char *) = ask_yes_no;
int16_t (*const c_form_field)(char *, const char *, int16_t, int16_t, const char *) = edit_field;
