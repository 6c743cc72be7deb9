// Video memory and the cursor as front ends read them, and the layout of its cells, which
// every copy of the screen shares.
#ifndef PLATFORM_PC_VIDEO_H
#define PLATFORM_PC_VIDEO_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Where the cell of screen column `column` and row `row` (both from 1) starts in video
// memory or a copy of it: its character, then its attribute.
constexpr size_t cell_offset(int column, int row) {
    return static_cast<size_t>(160 * (row - 1) + 2 * (column - 1));
}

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
