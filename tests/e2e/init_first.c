/* A program on the window library that starts it and then waits without ever drawing, as
 * one waiting for a printer that never answers does: whatever ends it must still remove the
 * swap files. */
#include "windows/window_core.h"

#include <unistd.h>

int main(void) {
    init_window(2, 2, 1, "C", 1);
    for (;;) {
        pause();
    }
}
