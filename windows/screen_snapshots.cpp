// The screen snapshot in memory.
#include "windows/screen_snapshots.h"

#include "platform/pc/console.h"
#include "windows/window_core.h"

extern "C" {

void save_screen(void) {
    con_copy_out(1, 1, CON_COLUMNS, CON_ROWS, screen_save);
    snapshot_pair = active_pair;
}

void restore_screen(void) {
    con_copy_in(1, 1, CON_COLUMNS, CON_ROWS, screen_save);
    active_pair = snapshot_pair;
}

} // extern "C"
