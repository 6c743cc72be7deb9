/* A program on the library that uses both of its host devices: it prints a page with one
 * line of text on printer 1 and plays one note, C sharp (554 Hz) for 200 ms. Its exit
 * status is what printing the page returned. */
#include "utilities/print_page.h"
#include "utilities/sound.h"
#include "windows/window_core.h"

int main(void) {
    int16_t printed;
    init_window(1, 1, 1, "C", 1);
    page_print_at(1, 1, "A page printed from the package");
    printed = print_page();
    set_tempo(200);
    play_note(4, 5, 4);
    end_window();
    return printed;
}
