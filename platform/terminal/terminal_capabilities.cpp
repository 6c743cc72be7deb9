/*
 * Each function starts from the struct's default values, which describe a terminal after xterm,
 * and changes just the fields that differ.
 */
#include "platform/terminal/terminal_capabilities.h"

namespace platform {

const cursor_style_codes xterm_cursor_styles{"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"};
const cursor_style_codes linux_console_cursor_styles{"\x1b[?6c", "\x1b[?2c", "\x1b[?0c"};

terminal_capabilities xterm_capabilities() {
    terminal_capabilities c;
    c.enter_alternate = "\x1b[?1049h";
    c.leave_alternate = "\x1b[?1049l";
    return c;
}

terminal_capabilities linux_console_capabilities() {
    terminal_capabilities c;
    // Points at a namespace-scope constant, so copies of the result can keep it.
    c.cursor_styles = &linux_console_cursor_styles;
    c.linux_console = true;
    return c;
}

terminal_capabilities careful_capabilities() {
    terminal_capabilities c;
    // Display erase, line erase and autowrap keep their true defaults.
    c.erases_in_colour = false;
    c.erase_characters = false;
    c.column_address = false;
    c.colours = colour_depth::eight;
    c.cursor_visibility = false;
    c.cursor_styles = nullptr;
    return c;
}

} // namespace platform
