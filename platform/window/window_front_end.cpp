// The window front end: video memory drawn as the VGA draws it (vga_picture.h) in a desktop
// window through SDL 2, keys from the window's physical keys (window_keys.h).
//
// The picture is 720 x 400 pixels; a larger window shows it scaled by the largest whole
// number that fits, centred on black. It is drawn again when video memory, the cursor, the
// glyphs or the phase of blinking change, or the window needs it, and never otherwise.
// The VGA blinks on its own, so every wait wakes when the phase changes.
//
// The program's signals are handled as on a terminal (terminal/terminal_device.h installs
// the handlers; with no terminal in raw mode they have nothing to restore but what DOS set
// to undo), and closing the window is the hang-up of a terminal.
#include "platform/pc/front_end.h"

#include "platform/dos/settings_check.h"
#include "platform/pc/device_faults.h"
#include "platform/pc/power_on.h"
#include "platform/pc/program_clock.h"
#include "platform/pc/settings.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/video.h"
#include "platform/terminal/terminal_device.h"
#include "platform/window/power_on_font.h"
#include "platform/window/sdl_library.h"
#include "platform/window/vga_picture.h"
#include "platform/window/window_keys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <errno.h>
#include <unistd.h>

namespace platform {

namespace {

using steady = std::chrono::steady_clock;
using window::picture_height;
using window::picture_width;

int milliseconds_until(steady::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool named(const char *variable) {
    const char *value = std::getenv(variable);
    return value && *value;
}

// The desktops SDL may open its window on: those the environment names, so that SDL never
// takes the console's own display (KMS/DRM) for a desktop. SDL_VIDEODRIVER, where the user
// set it, decides instead.
std::string video_drivers() {
    std::string drivers;
    if (named("WAYLAND_DISPLAY")) {
        drivers = "wayland";
    }
    if (named("DISPLAY")) {
        drivers += drivers.empty() ? "x11" : ",x11";
    }
    return drivers;
}

// Why the window cannot open where no display is named.
std::string display_refusal() {
    if (!video_drivers().empty()) {
        return {};
    }
    return "TEXTWIN_SCREEN=window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is "
           "set: start the program on the desktop, or leave TEXTWIN_SCREEN unset for the "
           "terminal";
}

const window::sdl_calls &loaded_sdl() {
    const window::sdl_calls *calls = window::sdl();
    if (!calls) {
        end_if_unable_to_start("TEXTWIN_SCREEN=window needs SDL 2 (libSDL2-2.0.so.0): install "
                               "the Debian package libsdl2-2.0-0");
    }
    return *calls;
}

window::glyph_table loaded_power_on_font() {
    auto font = window::power_on_font();
    if (const std::string *why = std::get_if<std::string>(&font)) {
        end_if_unable_to_start(*why);
    }
    return std::get<window::glyph_table>(font);
}

// The program's own name, as the window's title.
std::string program_name() {
    return program_invocation_short_name;
}

class sdl_window_front_end final : public front_end {
  public:
    sdl_window_front_end()
        : sdl_(start_sdl()), glyphs_(loaded_power_on_font()),
          pixels_(picture_width * picture_height) {
        window_ = sdl_.SDL_CreateWindow(program_name().c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, picture_width, picture_height,
                                        SDL_WINDOW_RESIZABLE);
        picture_ = sdl_.SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), picture_width,
                                                           picture_height, 32, picture_width * 4,
                                                           SDL_PIXELFORMAT_XRGB8888);
        if (!window_ || !picture_) {
            end_if_unable_to_start(std::string("TEXTWIN_SCREEN=window: the window cannot open (") +
                                   sdl_.SDL_GetError() + ")");
        }
        sdl_.SDL_SetWindowMinimumSize(window_, picture_width, picture_height);
        terminal_device::open(); // the signal handlers, as on a terminal
        std::atexit([] { instance().finish(0); });
    }

    static sdl_window_front_end &instance() {
        // Never destroyed: the exit handler works with it until the very end.
        static sdl_window_front_end *const front = (check_settings(), new sdl_window_front_end());
        return *front;
    }

    void show() override {
        if (finished_) {
            return;
        }
        take_events();
        draw();
    }

    bool next_key(key_event &key, bool wait) override {
        for (;;) {
            take_events();
            if (!keys_.empty()) {
                key = keys_.front();
                keys_.pop_front();
                return true;
            }
            if (!wait) {
                return false;
            }
            draw();
            wait_for_event(milliseconds_to_next_phase());
        }
    }

    // The wait ends when the program's clock says; keys typed meanwhile wait for the
    // program as a terminal keeps them.
    void sleep_ms(uint32_t milliseconds) override {
        const steady::time_point deadline = clock_.wait(milliseconds);
        show();
        for (int left = milliseconds_until(deadline); left > 0;
             left = milliseconds_until(deadline)) {
            wait_for_event(std::min(left, milliseconds_to_next_phase()));
            show();
        }
    }

    // The window has no bell to ring.
    void bell() override {}

    // A child process writes to the program's standard output, not into the window; what
    // it did to the screen is not known, and the screen is taken as blank, as after cls.
    void hand_over() override { draw(); }
    void take_back() override { blank_video_cells(); }

    void load_font(std::span<const uint8_t> glyphs, int bytes_per_glyph, int /*block*/, int first,
                   int count) override {
        const int lines = std::min(bytes_per_glyph, window::cell_height);
        for (int k = 0; k < count && first + k < 256; ++k) {
            const size_t from = static_cast<size_t>(k) * static_cast<size_t>(bytes_per_glyph);
            const size_t to = static_cast<size_t>(first + k) * window::cell_height;
            std::fill_n(glyphs_.begin() + static_cast<std::ptrdiff_t>(to), window::cell_height, 0);
            std::copy_n(glyphs.begin() + static_cast<std::ptrdiff_t>(from), lines,
                        glyphs_.begin() + static_cast<std::ptrdiff_t>(to));
        }
        glyphs_changed_ = true;
    }

    uint64_t program_time_us() override { return clock_.now_us(); }
    int terminal_fd() override { return -1; }

    void finish(int /*status*/) override {
        if (finished_) {
            return;
        }
        finished_ = true;
        end_speaker();
        sdl_.SDL_DestroyWindow(window_);
        sdl_.SDL_Quit();
        tell_device_faults();
    }

  private:
    // SDL's own handlers would turn SIGINT and SIGTERM into a quit event; the program's
    // handle them as on a terminal.
    static const window::sdl_calls &start_sdl() {
        if (const std::string why = display_refusal(); !why.empty()) {
            end_if_unable_to_start(why);
        }
        const window::sdl_calls &sdl = loaded_sdl();
        sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The picture is copied as it is: the desktop's own framebuffer (X11's shared
        // memory) does that for a twentieth of the CPU that SDL's 3D renderer takes on a
        // software OpenGL.
        sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!named("SDL_VIDEODRIVER")) {
            sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers().c_str());
        }
        if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
            const char *display = std::getenv("DISPLAY");
            end_if_unable_to_start(std::string("TEXTWIN_SCREEN=window: no window opens on the "
                                               "display ") +
                                   (display ? display : "") + " (" + sdl.SDL_GetError() + ")");
        }
        return sdl;
    }

    uint64_t since_start_us() const {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - started_)
                .count());
    }

    int milliseconds_to_next_phase() const {
        return static_cast<int>((window::microseconds_to_next_phase(since_start_us()) + 999) /
                                1000);
    }

    void wait_for_event(int timeout_ms) {
        SDL_Event event;
        if (sdl_.SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1)) == 1) {
            take_event(event);
        }
    }

    void take_events() {
        SDL_Event event;
        while (sdl_.SDL_PollEvent(&event) == 1) {
            take_event(event);
        }
    }

    void take_event(const SDL_Event &event) {
        switch (event.type) {
        case SDL_QUIT:
            terminal_device::hang_up();
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                terminal_device::hang_up();
            }
            window_changed_ = true;
            break;
        case SDL_KEYDOWN:
            if (const auto key = window::key_for_scancode(event.key.keysym.scancode,
                                                          held_keys(event.key.keysym.mod))) {
                keys_.push_back(*key);
            }
            break;
        default:
            break;
        }
    }

    static window::held_keys held_keys(uint16_t mod) {
        return {.left_shift = (mod & KMOD_LSHIFT) != 0,
                .right_shift = (mod & KMOD_RSHIFT) != 0,
                .ctrl = (mod & KMOD_CTRL) != 0,
                .alt = (mod & KMOD_ALT) != 0,
                .caps_lock = (mod & KMOD_CAPS) != 0,
                .num_lock = (mod & KMOD_NUM) != 0};
    }

    // Draws the cells whose look changed (all of them after a font was loaded), and shows
    // them in the window; all of the window when it needs it.
    void draw() {
        if (finished_) {
            return;
        }
        const video_state &screen = video();
        const window::blink_phase phase = window::blink_phase_at(since_start_us());
        std::optional<window::cell_area> changed;
        if (!drawn_ || glyphs_changed_) {
            window::draw_picture(screen, glyphs_, phase, pixels_);
            changed = window::cell_area{1, 1, 80, 25};
        } else {
            changed =
                window::draw_changes(screen, drawn_screen_, glyphs_, phase, drawn_phase_, pixels_);
        }
        drawn_screen_ = screen;
        drawn_phase_ = phase;
        glyphs_changed_ = false;
        drawn_ = true;
        if (window_changed_) {
            present_all();
        } else if (changed) {
            present(*changed);
        }
        window_changed_ = false;
    }

    // The picture scaled by the largest whole number that fits the window, centred.
    struct placement {
        SDL_Surface *surface;
        int scale;
        int left;
        int top;
    };

    std::optional<placement> placed() {
        SDL_Surface *surface = sdl_.SDL_GetWindowSurface(window_);
        if (!surface) {
            return std::nullopt;
        }
        const int scale =
            std::max(1, std::min(surface->w / picture_width, surface->h / picture_height));
        return placement{surface, scale, (surface->w - scale * picture_width) / 2,
                         (surface->h - scale * picture_height) / 2};
    }

    void present_all() {
        if (const auto at = placed()) {
            sdl_.SDL_FillRect(at->surface, nullptr, 0);
            copy_cells(*at, {1, 1, 80, 25});
            sdl_.SDL_UpdateWindowSurface(window_);
        }
    }

    void present(window::cell_area cells) {
        if (const auto at = placed()) {
            const SDL_Rect target = copy_cells(*at, cells);
            sdl_.SDL_UpdateWindowSurfaceRects(window_, &target, 1);
        }
    }

    SDL_Rect copy_cells(const placement &at, window::cell_area cells) {
        SDL_Rect source{(cells.left - 1) * window::cell_width,
                        (cells.top - 1) * window::cell_height,
                        (cells.right - cells.left + 1) * window::cell_width,
                        (cells.bottom - cells.top + 1) * window::cell_height};
        SDL_Rect target{at.left + at.scale * source.x, at.top + at.scale * source.y,
                        at.scale * source.w, at.scale * source.h};
        const SDL_Rect shown = target;
        if (at.scale == 1) {
            sdl_.SDL_UpperBlit(picture_, &source, at.surface, &target);
        } else {
            sdl_.SDL_UpperBlitScaled(picture_, &source, at.surface, &target);
        }
        return shown;
    }

    const window::sdl_calls &sdl_;
    window::glyph_table glyphs_;
    std::vector<uint32_t> pixels_;
    SDL_Window *window_ = nullptr;
    SDL_Surface *picture_ = nullptr;
    program_clock clock_;
    steady::time_point started_ = steady::now();
    std::deque<key_event> keys_;
    video_state drawn_screen_{};
    window::blink_phase drawn_phase_{};
    bool drawn_ = false;
    bool glyphs_changed_ = false;
    bool window_changed_ = false;
    bool finished_ = false;
};

} // namespace

front_end &window_screen() {
    return sdl_window_front_end::instance();
}

} // namespace platform
