// Brings what a terminal shows up to date with video memory, by difference.
//
// The renderer keeps a copy of what the terminal shows and, on each update, writes only
// the cells whose character or attribute changed, with the shortest cursor moves and
// colour changes it finds. It produces bytes and touches no terminal, so that it can be
// tested and measured on its own.
//
// The encoding: code page 437 as UTF-8 (graphic glyphs for the control codes, a blank for
// 0); the BIOS colour order (blue 1, green 2, red 4) turned into ANSI order (red 1, green
// 2, blue 4); foreground 30-37 and the bright 90-97; background 40-47 from bits 4 to 6;
// bit 7, blink on a VGA, as SGR 5. The terminal must not wrap at the right margin
// (DECAWM off), so that the bottom-right cell can be written without scrolling.
//
// Runs of blanks are written as blanks, not erased (ECH, EL): erasing fills with the
// background colour only on terminals that do so (BCE), and a full screen costs about
// 2.5 KB either way.
#ifndef PLATFORM_TERMINAL_TERMINAL_RENDERER_H
#define PLATFORM_TERMINAL_TERMINAL_RENDERER_H

#include "platform/pc/video.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace platform {

class terminal_renderer {
  public:
    using screen_cells = std::array<uint8_t, 4000>;

    // Starts from a terminal that shows what it shows, with its cursor at (column, row):
    // cells that still hold `cells` are never written, so what the terminal showed before
    // the program stays until the program changes it. `cells_on_screen` tells that the
    // terminal really shows `cells` (a Linux console's screen read back), so that they may
    // be written again where that saves bytes.
    void start(const screen_cells &cells, int column, int row, bool cells_on_screen);
    // The terminal shows something unknown: the next update writes every cell and sets
    // colours, cursor position and cursor visibility afresh.
    void forget();
    // Appends to `out` what makes the terminal show `video`: the changed cells, then the
    // cursor placed and shown, or hidden.
    void update(const video_state &video, std::string &out);
    // Whether every cell the next update of `video` writes lies within the first `columns`
    // columns and `rows` rows: a terminal of that size can show it.
    bool fits(const video_state &video, int columns, int rows) const;
    // Whether every cell has been written since `start`: the terminal shows nothing any more
    // of what it showed before the program.
    bool covers_screen() const { return written_.all(); }

  private:
    bool must_write(const video_state &video, int column, int row) const;
    void write_cell(const video_state &video, int column, int row, std::string &out);
    void move_to(const video_state &video, int column, int row, std::string &out);
    std::string horizontal_move(const video_state &video, int from, int column, int row) const;
    void set_attribute(uint8_t attribute, std::string &out);

    screen_cells shown_{};
    // Cells the terminal is known to show as `shown_` has them.
    std::bitset<2000> on_screen_;
    // Cells written since `start`.
    std::bitset<2000> written_;
    bool repaint_ = false;
    // The terminal's cursor, 1-based; 0 where it is not known.
    int column_ = 0;
    int row_ = 0;
    // The terminal's current attribute, -1 when not known.
    int attribute_ = -1;
    enum class visibility : uint8_t { unknown, shown, hidden } cursor_ = visibility::unknown;
};

} // namespace platform

#endif
