/* A demonstration of the form field editor: the form page over a patterned screen. When
 * the form ends, the screen is cleared and the values it took are printed. Ends with
 * status 0 when the form was accepted, 1 when it was left with Esc. */
#include "examples/form_page.h"
#include "fields/line_editor.h"
#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

static void draw_background(void) {
    draw_window(1, 1, 80, 25, 2, 0, 7, 0, 1, 0, 0, 0, 176);
    print_at(27, 1, " textwin form demonstration ");
}

static void clear_screen(void) {
    draw_window(1, 1, 80, 25, 0, 0, 7, 0, 1, 0, 0, 0, ' ');
}

static void print_values(const form_values *values) {
    print_at(1, 1, "Form accepted.");
    print_at(1, 2, "Name:       %s", values->name);
    print_at(1, 3, "Number:     %s", values->number);
    print_at(1, 4, "Hex value:  %s", values->hex);
    print_at(1, 5, "Member:     %s", values->answer);
    print_at(1, 6, "Note:       %s", values->note);
    move_cursor(1, 7);
}

int main(void) {
    form_values values = {"", "", "", "Y", ""};
    int16_t result;
    init_window(0, 0, 0, "C", 1);
    draw_background();
    result = run_form_page(&values);
    clear_screen();
    if (result == FORM_ACCEPTED) {
        print_values(&values);
    } else if (result == FIELD_NO_MEMORY) {
        print_at(1, 1, "Not enough memory for the form.");
        move_cursor(1, 2);
    } else {
        print_at(1, 1, "Form left with Esc; nothing taken.");
        move_cursor(1, 2);
    }
    cursor_on();
    end_window();
    dos_exit(result == FORM_ACCEPTED ? 0 : 1);
}
