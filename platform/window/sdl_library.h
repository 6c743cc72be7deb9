// The calls of SDL 2 that the window front end makes, loaded when the window is first chosen
// (pc/host_library.h), so that a program on the terminal maps neither SDL nor the X11 and
// Wayland libraries it brings.
#ifndef PLATFORM_WINDOW_SDL_LIBRARY_H
#define PLATFORM_WINDOW_SDL_LIBRARY_H

#include "platform/pc/host_library.h"

#include <SDL2/SDL.h>

namespace platform::window {

#define SDL_CALLS(CALL)                                                                            \
    CALL(SDL_Init)                                                                                 \
    CALL(SDL_Quit)                                                                                 \
    CALL(SDL_GetError)                                                                             \
    CALL(SDL_SetHint)                                                                              \
    CALL(SDL_CreateWindow)                                                                         \
    CALL(SDL_DestroyWindow)                                                                        \
    CALL(SDL_SetWindowMinimumSize)                                                                 \
    CALL(SDL_GetWindowSurface)                                                                     \
    CALL(SDL_UpdateWindowSurface)                                                                  \
    CALL(SDL_UpdateWindowSurfaceRects)                                                             \
    CALL(SDL_CreateRGBSurfaceWithFormatFrom)                                                       \
    CALL(SDL_FreeSurface)                                                                          \
    CALL(SDL_FillRect)                                                                             \
    CALL(SDL_UpperBlit)                                                                            \
    CALL(SDL_UpperBlitScaled)                                                                      \
    CALL(SDL_PollEvent)                                                                            \
    CALL(SDL_WaitEventTimeout)

struct sdl_calls {
    SDL_CALLS(HOST_LIBRARY_POINTER)
};

// The table; null when libSDL2 or one of its calls is missing.
const sdl_calls *sdl();

} // namespace platform::window

#endif
