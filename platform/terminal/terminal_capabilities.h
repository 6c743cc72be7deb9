// What a terminal can do, as far as the front end uses it: read from the terminal's
// terminfo description (terminfo.h) and followed by the renderer and the front end, so that
// a terminal is only ever sent what it understands.
//
// The sequences themselves are the ECMA-48 and DEC forms every terminal with the capability
// uses; the description tells whether the terminal has it at all. Only the alternate
// screen is entered and left by the description's own strings, which differ between
// terminals (?1049, ?47 with a saved cursor).
#ifndef PLATFORM_TERMINAL_TERMINAL_CAPABILITIES_H
#define PLATFORM_TERMINAL_TERMINAL_CAPABILITIES_H

#include <string>
#include <string_view>

namespace platform {

// How a kind of terminal is told the cursor's style.
struct cursor_style_codes {
    std::string_view block;
    std::string_view underline;
    // Back to the terminal's own style, where nothing better is known.
    std::string_view terminal_own;
};
// Terminals after xterm (DECSCUSR, blinking as the PC's cursor blinks).
extern const cursor_style_codes xterm_cursor_styles;
// The Linux console (its own cursor-shape sequence).
extern const cursor_style_codes linux_console_cursor_styles;

// How the PC's sixteen colours are shown.
enum class colour_depth {
    sixteen, // 30-37 and the bright 90-97 foregrounds, 40-47 backgrounds
    eight,   // 30-37 and 40-47; a bright foreground is the terminal's bold
    none,    // no colour: reverse for light backgrounds, bold for bright foregrounds,
             // underline for dark on dark (shadows)
};

struct terminal_capabilities {
    // Erased cells take the current background colour (bce); without it they take the
    // terminal's default one, so that only blanks in the default colours may be erased.
    bool erases_in_colour = true;
    // Erase to the end of the screen (ed), of the line (el), and n characters (ech).
    bool erase_display = true;
    bool erase_line = true;
    bool erase_characters = true;
    // Move to a column of the cursor's row (hpa, CHA).
    bool column_address = true;
    // Repeat the last glyph n times (rep, CSI n b), and that only for an ASCII glyph (tmux
    // repeats no other right, also under a description that claims rep).
    bool repeat = false;
    bool repeat_only_ascii = false;
    colour_depth colours = colour_depth::sixteen;
    // Hide and show the cursor (civis, cnorm: DECTCEM).
    bool cursor_visibility = true;
    // Set the cursor's style; null where the terminal cannot.
    const cursor_style_codes *cursor_styles = &xterm_cursor_styles;
    // The terminal wraps at the right margin (am) and lets that be switched off (DECAWM).
    bool autowrap = true;
    // The alternate screen (smcup, rmcup); empty where the terminal has none.
    std::string enter_alternate;
    std::string leave_alternate;
    // The Linux console: its colours and cursor shapes, its screen readable (vcsa).
    bool linux_console = false;
};

// A terminal after xterm with all of the above but `rep`: what the renderer assumes where
// it is told nothing.
terminal_capabilities xterm_capabilities();
// The Linux console, whatever its description says: bce, sixteen colours (90-97 show
// bold), its own cursor shapes, no alternate screen.
terminal_capabilities linux_console_capabilities();
// A terminal whose description cannot be found: the most careful common terminal, a
// vt100 with eight colours: no bce, no ech, no column address, no alternate screen, no
// cursor style or visibility.
terminal_capabilities careful_capabilities();

} // namespace platform

#endif
