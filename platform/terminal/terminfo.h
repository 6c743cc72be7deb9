// The terminal's description, read from the terminfo database through ncurses' terminfo
// library (setupterm, tigetflag, tigetstr, tigetnum; no curses screen is made), turned into
// what the front end uses of it (terminal_capabilities.h).
//
// - `TERM` unset or empty, `dumb`, or a description without cursor addressing (`cup`), or
//   one of a printing terminal (`hc`): refused, the screen cannot be shown there.
// - `linux`: the Linux console's own capabilities.
// - A name the database does not know: the careful common terminal.
// - Otherwise: bce, ed, el, ech, hpa, rep, colors, civis and cnorm, Ss, am, smcup and
//   rmcup as the description has them.
// `switched_off` (the setting TEXTWIN_TERMINAL_OFF) names capabilities, by their terminfo
// names and separated by commas, that the front end must not use although the description
// claims them; a name it does not use is refused.
#ifndef PLATFORM_TERMINAL_TERMINFO_H
#define PLATFORM_TERMINAL_TERMINFO_H

#include "platform/terminal/terminal_capabilities.h"

#include <string>
#include <string_view>

namespace platform {

struct terminal_description {
    terminal_capabilities capabilities;
    // Why the screen cannot be shown on this terminal, in one line; empty when it can.
    std::string refusal;
};

// `term` is the value of TERM, null when it is not set.
terminal_description read_terminal_description(const char *term, std::string_view switched_off);

} // namespace platform

#endif
