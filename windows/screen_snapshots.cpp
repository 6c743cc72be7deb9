// The screen snapshot in memory.
#include "windows/screen_snapshots.h"

#include "windows/screen_image.h"
#include "windows/window_core.h"

extern "C" {

// There is one snapshot: a second save overwrites the first, so saves do not nest.
void save_screen(void) {
    if (library_missing()) {
        return;
    }
    copy_screen_to(screen_save);
    snapshot_pair = active_pair;
}

void restore_screen(void) {
    if (library_missing()) {
        return;
    }
    copy_to_screen(screen_save);
    // Must match the image just put back, as both were saved together.
    active_pair = snapshot_pair;
}

} // extern "C"
