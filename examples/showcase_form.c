/* The form page: the form page's five fields over a window of their own, and then the
 * values the form took, or that it was left, in a window over it. The values stay from one
 * visit to the next. */
#include "form_page.h"
#include "showcase.h"

#include "fields/line_editor.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>

enum { VALUE_LINE_SIZE = 60 };

static form_values values = {"", "", "", "Y", ""};

static void show_values(void) {
    char lines[5][VALUE_LINE_SIZE];
    const char *shown[5];
    int i;
    snprintf(lines[0], VALUE_LINE_SIZE, "Name:       %s", values.name);
    snprintf(lines[1], VALUE_LINE_SIZE, "Number:     %s", values.number);
    snprintf(lines[2], VALUE_LINE_SIZE, "Hex value:  %s", values.hex);
    snprintf(lines[3], VALUE_LINE_SIZE, "Member:     %s", values.answer);
    snprintf(lines[4], VALUE_LINE_SIZE, "Note:       %s", values.note);
    for (i = 0; i < 5; ++i) {
        shown[i] = lines[i];
    }
    show_message(PAGE_WINDOW_SLOT, "Form accepted", shown, 5);
}

void show_form_page(void) {
    static const char *const left[] = {"Form left with Esc; nothing taken."};
    static const char *const no_memory[] = {"Not enough memory for the form."};
    int16_t result;
    open_window(PAGE_SLOT, 1, 1, 80, 25, 2, 0, 7, 0, 1, 0, 0, 0, 176);
    print_at(37, 1, " Form ");
    result = run_form_page(&values);
    if (result == FORM_ACCEPTED) {
        show_values();
    } else if (result == FIELD_NO_MEMORY) {
        show_message(PAGE_WINDOW_SLOT, "Form", no_memory, 1);
    } else {
        show_message(PAGE_WINDOW_SLOT, "Form", left, 1);
    }
    close_window(PAGE_SLOT);
}
