/* A program written in C against the library's headers: it must build unchanged. */
#include "windows/window_core.h"
#include "windows/window_drawing.h"

int draw_from_c(void) {
    window_param_pair pair = active_pair;
    draw_window(2, 2, 30, 8, 1, 1, 14, 1, 3, 8, 0, 0, ' ');
    print_at(2, 2, "%s", "from C");
    cursor_off();
    return pair.current.slot;
}
