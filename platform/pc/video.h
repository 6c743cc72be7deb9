// Video memory and the cursor as front ends read them.
#ifndef PLATFORM_PC_VIDEO_H
#define PLATFORM_PC_VIDEO_H

#include <array>
#include <cstdint>

namespace platform {

struct video_state {
    // 2000 cells, row after row, each a code page 437 character and an attribute.
    std::array<uint8_t, 4000> cells;
    // Screen coordinates, 1-based.
    int cursor_column;
    int cursor_row;
    int cursor_start;
    int cursor_end;

    bool cursor_visible() const { return cursor_start <= cursor_end && cursor_start < 16; }
};

video_state &video();
// Video memory as the PC is switched on: blanks in light grey on black, an underline cursor
// at the top-left cell.
video_state blank_video();

} // namespace platform

#endif
