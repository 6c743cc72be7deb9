/* A program on the library: a shadowed window with a line of text, until a key. */
#include "platform/pc/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

int main(void) {
    init_window(2, 2, 1, "C", 1);
    draw_window(10, 5, 70, 15, 2, 1, 14, 1, 3, 8, 0, 0, ' ');
    print_at(3, 3, "Hello from a %s window", "shadowed");
    kb_read_key();
    end_window();
    return 0;
}
