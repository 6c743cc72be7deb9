// The seam between the emulated PC and whatever shows it. The console and keyboard call
// the active front end before every wait, so that what the user sees is always video
// memory as it stands when the program starts to wait.
//
// The tests link the headless front end, which defines `active_front_end`. The programs
// link the terminal and the window front ends, and the setting TEXTWIN_SCREEN chooses
// between them when the program first needs one (window/screen_choice.cpp).
#ifndef PLATFORM_PC_FRONT_END_H
#define PLATFORM_PC_FRONT_END_H

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A key as the keyboard queue holds it: the BIOS code and the modifiers held with it
// (the KB_CTRL, KB_ALT and shift bits of keyboard.h).
struct key_event {
    uint16_t code;
    uint8_t modifiers;
};

class front_end {
  public:
    virtual ~front_end() = default;

    // Brings the display up to date with video memory.
    virtual void show() = 0;
    // Takes the next key: waits for one when `wait` is set, else only takes one that is
    // already there. Returns false when there is none.
    virtual bool next_key(key_event &key, bool wait) = 0;
    virtual void sleep_ms(uint32_t milliseconds) = 0;
    virtual void bell() = 0;

    // Line input: whether standard input is the keyboard (then the keyboard module edits
    // the line with echo), and otherwise one line of standard input without its line end.
    // The programs' front ends read the process's standard input (platform/pc/front_end.cpp);
    // the headless one, what the test gave it.
    virtual bool stdin_is_keyboard();
    virtual bool read_stdin_line(std::string &line);

    // Sets video memory and the cursor to what the display shows the program at its start,
    // before the console first uses them; a display that starts blank has nothing to find.
    virtual void find_user_screen() {}
    // The program draws the whole screen from now on (it started the window library): the
    // display gives it a screen of its own and gives the user's screen back at the end.
    virtual void use_whole_screen() {}
    // Whether the user sees video memory: false while the display cannot show it (a
    // terminal too small for it).
    virtual bool shows_screen() { return true; }

    // A child process takes over the display between these two calls.
    virtual void hand_over() = 0;
    virtual void take_back() = 0;

    // The character generator: loads `count` glyphs of `bytes_per_glyph` scan lines from
    // `first` on in font block `block`.
    virtual void load_font(std::span<const uint8_t> glyphs, int bytes_per_glyph, int block,
                           int first, int count) = 0;

    // What the speaker's devices need: the program's clock (microseconds, never going
    // back), which stamps every change of the speaker, and the terminal for the console's
    // speaker (-1 for none).
    virtual uint64_t program_time_us() = 0;
    virtual int terminal_fd() = 0;

    // The program ends with `status`; the display is restored.
    virtual void finish(int status) = 0;
};

front_end &active_front_end();

// The programs' two front ends, each made the first time it is asked for. The window's
// ends the program with status 1 and a line that names what is missing where no window
// can open (no display, no SDL, no console font).
front_end &terminal_screen();
front_end &window_screen();

} // namespace platform

#endif
