// TEXTWIN_SCREEN chooses the programs' front end when the program first needs one: the
// terminal (the default) or a window drawn as the VGA draws its text mode.
#include "platform/pc/front_end.h"

#include "platform/pc/settings.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

namespace {

front_end &chosen_screen() {
    const char *setting = std::getenv("TEXTWIN_SCREEN");
    const std::string_view screen = setting ? setting : "";
    if (screen.empty() || screen == "terminal") {
        return terminal_screen();
    }
    if (screen == "window") {
        return window_screen();
    }
    end_if_unable_to_start("TEXTWIN_SCREEN=\"" + std::string(screen) +
                           "\" is no screen: set it to terminal or window");
    std::abort(); // not reached: the program has ended
}

} // namespace

front_end &active_front_end() {
    static front_end &chosen = chosen_screen();
    return chosen;
}

} // namespace platform

// Nothing of a program calls into its front ends: the link options of their archive name
// this plain C symbol, so that the linker takes this file, and with it the definition of
// `active_front_end` above, all the same.
extern "C" const char textwin_terminal_front_end = 1;
