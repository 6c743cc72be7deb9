// Screen images: the whole screen copied into a buffer of the library (the work buffer, the
// snapshot), changed there and copied back in one piece, so that what the user sees changes
// at once.
#ifndef WINDOWS_SCREEN_IMAGE_H
#define WINDOWS_SCREEN_IMAGE_H

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/video.h"
#include "windows/window_core.h"

#include <cstdint>

// Before init_window (and after end_window) the library has no buffers and no swap files:
// each function that needs them does nothing and returns DOS_INVALID_FUNCTION (a function
// without a result just does nothing).
inline bool library_missing() {
    return screen_work == nullptr;
}

inline void copy_screen_to(uint8_t *image) {
    con_copy_out(1, 1, CON_COLUMNS, CON_ROWS, image);
}

inline void copy_to_screen(const uint8_t *image) {
    con_copy_in(1, 1, CON_COLUMNS, CON_ROWS, image);
}

// The cell of `image` at screen column `column` and row `row`: its character, then its
// attribute.
inline uint8_t *image_cell(uint8_t *image, int column, int row) {
    return image + platform::cell_offset(column, row);
}

#endif
