/* A demonstration of the form field editor: the form page over a patterned screen. When
 * the form ends, the screen is cleared and the values it took are printed, on the screen
 * and on standard error. Ends with
 * status 0 when the form was accepted, 1 when it was left with Esc. */
#include "fields/line_editor.h"
#include "form_page.h"
#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"
#include "platform/pc/console.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <stdio.h>

static const char usage[] =
    "Usage: form_demo\n"
    "A demonstration of the textwin form field editor on the 80x25 text screen: a\n"
    "form of five masked fields (name, number, hex value, member Y/N, note) over a\n"
    "patterned screen. Tab, Down and Enter go to the next field, Shift-Tab and Up\n"
    "back; F10, or Enter on the last field, accepts the form and Esc leaves it. The\n"
    "values taken are printed at the end.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory form_demo is started in\n"
    "While it runs, its swap files lie in the current directory; they are removed at\n"
    "the end.\n"
    "\n"
    "Exit status: 0 when the form was accepted; 1 when it was left with Esc, the\n"
    "library cannot start, or a TEXTWIN_ setting cannot be read.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

static void draw_background(void) {
    draw_window(1, 1, 80, 25, 2, 0, 7, 0, 1, 0, 0, 0, 176);
    print_at(27, 1, " textwin form demonstration ");
}

static void clear_screen(void) {
    draw_window(1, 1, 80, 25, 0, 0, 7, 0, 1, 0, 0, 0, ' ');
}

/* On the screen, and on standard error once the user's screen is back. */
static void tell(int16_t row, const char *label, const char *value) {
    char line[96];
    snprintf(line, sizeof line, "%s%s", label, value);
    print_at(1, row, "%s", line);
    dos_say_at_exit(line);
}

static void print_values(const form_values *values) {
    tell(1, "Form accepted.", "");
    tell(2, "Name:       ", values->name);
    tell(3, "Number:     ", values->number);
    tell(4, "Hex value:  ", values->hex);
    tell(5, "Member:     ", values->answer);
    tell(6, "Note:       ", values->note);
    move_cursor(1, 7);
}

int main(int argc, char **argv) {
    form_values values = {"", "", "", "Y", ""};
    int16_t result;
    const int flag_status = answer_program_flags(argc, argv, "form_demo", usage);
    if (flag_status >= 0) {
        return flag_status;
    }
    init_window(0, 0, 0, "C", 1);
    draw_background();
    result = run_form_page(&values);
    clear_screen();
    if (result == FORM_ACCEPTED) {
        print_values(&values);
    } else if (result == FIELD_NO_MEMORY) {
        tell(1, "Not enough memory for the form.", "");
        move_cursor(1, 2);
    } else {
        tell(1, "Form left with Esc; nothing taken.", "");
        move_cursor(1, 2);
    }
    cursor_on();
    end_window();
    dos_exit(result == FORM_ACCEPTED ? 0 : 1);
}
