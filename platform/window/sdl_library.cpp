/*
 * Resolves the SDL entry points by name from the shared library into one table of pointers.
 */
#include "platform/window/sdl_library.h"

namespace platform::window {

const sdl_calls *sdl() {
    return load_host_library<sdl_calls>(
        {"libSDL2-2.0.so.0", "libsdl2-2.0-0", "the window cannot open"},
        [](auto &calls, auto resolve) { SDL_CALLS(HOST_LIBRARY_RESOLVE) });
}

} // namespace platform::window
