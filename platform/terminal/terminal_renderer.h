// Brings what a terminal shows up to date with video memory, by difference.
//
// The renderer keeps a copy of what the terminal shows and, on each update, writes only
// the cells that must change, with the shortest cursor moves and colour changes it finds.
// It produces bytes and touches no terminal, so that it can be tested and measured on its
// own.
//
// Two kinds of screen:
// - A screen of the program's own (the terminal's alternate screen, or one the program
//   cleared): every cell of video memory is the program's and is shown as it is.
// - The user's screen, which the program draws over (fontload's pop-up): the terminal
//   keeps what it showed before the program wherever video memory still holds what it held
//   when the terminal was found; such a cell that the program drew over before is given
//   back as a blank in the terminal's default colours, never in the program's colours.
// Nothing is known of a cell until it has been written: the first time a cell is drawn it
// is written, whatever the terminal showed there.
//
// The encoding: code page 437 as UTF-8 (graphic glyphs for the control codes, a blank for
// 0); the BIOS colour order (blue 1, green 2, red 4) turned into ANSI order (red 1, green
// 2, blue 4); foreground 30-37 and the bright 90-97; background 40-47 from bits 4 to 6;
// bit 7, blink on a VGA, as SGR 5. The terminal must not wrap at the right margin
// (DECAWM off), so that the bottom-right cell can be written without scrolling. The
// cursor's scan lines become the terminal's cursor style: a shape that starts in the lower
// half of the cell is an underline, one from the top a block, one that starts below its
// end (or below the cell) is hidden.
//
// The terminal's capabilities (terminal_capabilities.h) decide what is sent. Runs of blanks
// are erased where that is shorter (ED, EL, ECH), but only where the erased cells then show
// what the program wrote: in the current background colour on a terminal with bce (xterm,
// rxvt-unicode, mlterm, tmux, the Linux console), and otherwise only blanks in the
// terminal's default colours; every other blank is written. A blank shows no foreground, so
// the one an erased cell keeps does not matter. A run of one glyph in one colour is sent
// as the glyph and a repeat (REP) where the terminal has it and that is shorter (in tmux
// only for ASCII glyphs, the only ones it repeats right). Eight
// colours show the bright foregrounds as bold; no colour shows light backgrounds reversed,
// bright foregrounds bold and dark on dark (a shadow) underlined, so that fields, bars and
// shadows stay apart.
#ifndef PLATFORM_TERMINAL_TERMINAL_RENDERER_H
#define PLATFORM_TERMINAL_TERMINAL_RENDERER_H

#include "platform/pc/video.h"
#include "platform/terminal/terminal_capabilities.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class terminal_renderer {
  public:
    using screen_cells = std::array<uint8_t, 4000>;

    struct size {
        int columns;
        int rows;
    };

    explicit terminal_renderer(terminal_capabilities capabilities = xterm_capabilities())
        : capabilities_(std::move(capabilities)) {}

    // The user's screen, with the terminal's cursor at (column, row), 0 where it is not
    // known. Video memory holds `found` for what the terminal showed before the program:
    // such cells are left as they are. `found_on_screen` tells that the terminal really shows
    // `found` (a Linux console's screen read back): those cells are the terminal's own
    // cells then, written as they are where they must be written at all.
    void start_on_user_screen(const screen_cells &found, int column, int row, bool found_on_screen);
    // A screen of the program's own that the terminal has just cleared in its default
    // colours (an alternate screen entered, or the screen erased after SGR 0).
    void start_on_own_screen();
    // The terminal shows something unknown: the next update writes every cell it must
    // show and sets colours, cursor position and cursor style afresh.
    void forget();
    // Appends to `out` what makes the terminal show `video`: the cells that must change,
    // then the cursor placed and in its style, or hidden.
    void update(const video_state &video, std::string &out);
    // The size of terminal the next update of `video` needs: the extent of the cells it
    // writes; 0 x 0 when it writes none.
    size needed(const video_state &video) const;
    // Whether a cursor style has been sent since the start: the terminal's own style must
    // then be restored at the end.
    bool styled() const { return styled_; }
    const terminal_capabilities &capabilities() const { return capabilities_; }
    // The terminal told its cursor's style when asked: it sets styles with DECSCUSR,
    // whatever its description says.
    void take_xterm_cursor_styles() { capabilities_.cursor_styles = &xterm_cursor_styles; }
    bool own_screen() const { return own_screen_; }

  private:
    // What a cell is to show: a PC cell (character and attribute), a blank in the
    // terminal's default colours, or whatever the terminal has there.
    static constexpr int default_blank = 0x10000;
    static constexpr int leave = -1;
    int wanted(const video_state &video, size_t cell) const;
    static std::string_view glyph_of(int target);
    static bool is_blank(int target);
    bool erases_as_written(int target) const;
    int erase_blanks(const video_state &video, int column, int row, std::string &out);
    bool must_write(const video_state &video, size_t cell) const;
    int write_cells(const video_state &video, int column, int row, std::string &out);
    void move_to(const video_state &video, int column, int row, std::string &out);
    std::string horizontal_move(const video_state &video, int from, int column, int row) const;
    void set_attribute(int attribute, std::string &out);
    void set_cursor(const video_state &video, std::string &out);

    terminal_capabilities capabilities_;
    bool own_screen_ = false;
    screen_cells found_{};
    bool found_on_screen_ = false;
    // What the terminal shows in each cell (`wanted` values), where it is known.
    std::array<int, 2000> shown_{};
    std::bitset<2000> known_;
    // The terminal's cursor, 1-based; 0 where it is not known.
    int column_ = 0;
    int row_ = 0;
    // The terminal's current attribute: a PC attribute, `default_blank` after SGR 0, -1
    // when not known.
    int attribute_ = -1;
    enum class visibility : uint8_t { unknown, shown, hidden } cursor_ = visibility::unknown;
    enum class cursor_style : uint8_t { unknown, block, underline } style_ = cursor_style::unknown;
    bool styled_ = false;
};

} // namespace platform

#endif
