/* The form page. The fields are edited on a copy of the values, which replaces the
 * caller's values only when the form is accepted. Each field hands back the key that ended
 * it, and that key says where the form goes next. */
#include "form_page.h"

#include "fields/field_editor.h"
#include "platform/pc/console.h"
#include "windows/window_drawing.h"

#include <stddef.h>
#include <string.h>

enum {
    WINDOW_LEFT = 11,
    WINDOW_TOP = 6,
    WINDOW_RIGHT = 70,
    WINDOW_BOTTOM = 17,
    LABEL_X = 4,
    FIELD_X = 19,
    FIRST_ROW = 3,
    FIELD_COUNT = 5,
    WINDOW_COLOURS_FG = 15, /* white on blue */
    WINDOW_COLOURS_BG = 1,
    FIELD_ATTRIBUTE = 0x70,  /* black on light grey */
    CURRENT_ATTRIBUTE = 0x30 /* black on cyan: the field being edited */
};

struct form_field {
    const char *label;
    const char *mask;
    const char *options;
    size_t offset; /* of the field's text in form_values */
    size_t size;
};

/* Ctrl-keys are inert in the note, so that no control character is typed into it. */
static const struct form_field form_fields[FIELD_COUNT] = {
    {"Name:", "uuuuuuuuuuuuuuuuuuuu", "", offsetof(form_values, name), FORM_NAME_SIZE},
    {"Number:", "999999", "", offsetof(form_values, number), FORM_NUMBER_SIZE},
    {"Hex value:", "hhhh", "", offsetof(form_values, hex), FORM_HEX_SIZE},
    {"Member (Y/N):", "Y", "", offsetof(form_values, answer), FORM_ANSWER_SIZE},
    {"Note:", "****************************************", "C", offsetof(form_values, note),
     FORM_NOTE_SIZE},
};

static char *text_of(form_values *values, int field) {
    return (char *)values + form_fields[field].offset;
}

static int16_t row_of(int field) {
    return (int16_t)(FIRST_ROW + field);
}

static void show_field(form_values *values, int field, int attribute) {
    const int width = (int)strlen(form_fields[field].mask);
    con_set_attribute(attribute);
    /* The cell behind the field belongs to it: the editor keeps it empty. */
    print_at(FIELD_X, row_of(field), "%-*s", width + 1, text_of(values, field));
}

static void draw_form(form_values *values) {
    int field;
    draw_window(WINDOW_LEFT, WINDOW_TOP, WINDOW_RIGHT, WINDOW_BOTTOM, 2, 1, WINDOW_COLOURS_FG,
                WINDOW_COLOURS_BG, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Form ");
    for (field = 0; field < FIELD_COUNT; ++field) {
        print_at(LABEL_X, row_of(field), "%s", form_fields[field].label);
    }
    print_at(LABEL_X, 9, "Tab, Down, Enter: next field   Shift-Tab, Up: back");
    print_at(LABEL_X, 10, "F10 or Enter on the last field: accept   Esc: leave");
    for (field = 0; field < FIELD_COUNT; ++field) {
        show_field(values, field, FIELD_ATTRIBUTE);
    }
}

/* The field the form goes to after `key` ended `field`; FIELD_COUNT accepts the form. */
static int next_field(int field, uint16_t key) {
    const int last = FIELD_COUNT - 1;
    switch (key) {
    case FIELD_ACCEPTED:
        return field == last ? FIELD_COUNT : field + 1;
    case KB_F10:
        return FIELD_COUNT;
    case KB_TAB:
    case KB_DOWN:
        return field == last ? 0 : field + 1;
    case KB_SHIFT_TAB:
    case KB_UP:
        return field == 0 ? last : field - 1;
    case KB_PGUP:
        return 0;
    case KB_PGDN:
        return last;
    default:
        return field;
    }
}

/* Copies the caller's values; one that does not end inside its field starts empty. */
static void copy_values(form_values *work, const form_values *values) {
    int field;
    *work = *values;
    for (field = 0; field < FIELD_COUNT; ++field) {
        char *text = text_of(work, field);
        if (memchr(text, '\0', form_fields[field].size) == NULL) {
            text[0] = '\0';
        }
    }
}

int16_t run_form_page(form_values *values) {
    form_values work;
    int field = 0;
    int16_t result = FORM_LEFT;
    copy_values(&work, values);
    draw_form(&work);
    cursor_on();
    while (field < FIELD_COUNT) {
        const struct form_field *f = &form_fields[field];
        int16_t key;
        con_set_attribute(CURRENT_ATTRIBUTE);
        key = edit_field(text_of(&work, field), f->mask, FIELD_X, row_of(field), f->options);
        show_field(&work, field, FIELD_ATTRIBUTE);
        if (key == FIELD_ESC || key == FIELD_NO_MEMORY || key == FIELD_REFUSED) {
            result = key == FIELD_ESC ? FORM_LEFT : key;
            break;
        }
        field = next_field(field, (uint16_t)key);
    }
    if (field == FIELD_COUNT) {
        *values = work;
        result = FORM_ACCEPTED;
    }
    cursor_off();
    return result;
}
