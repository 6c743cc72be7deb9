// How many bytes the terminal front end writes to show video memory: (a) a full-screen
// window drawn on a blank screen, (b) one more character typed into a 50-column field after
// that, with nothing else changed. Also the time the renderer takes for each, and for a
// show with nothing to do (every wait shows once). The renderer is the one the terminal
// front end uses; here it writes into memory instead of to a terminal.
#include "platform/headless/headless.h"
#include "platform/pc/console.h"
#include "platform/pc/video.h"
#include "platform/terminal/terminal_renderer.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using platform::terminal_renderer;
using platform::video;

constexpr int rounds = 2000;

// The field of the measurement: 50 columns on row 12 of the window, in black on grey.
constexpr int field_column = 16;
constexpr int field_row = 12;
constexpr int field_width = 50;
constexpr int field_attribute = 0x70;

std::string show(terminal_renderer &renderer) {
    std::string out;
    renderer.update(video(), out);
    return out;
}

// The best time of `rounds` runs of `work`, in microseconds.
template <typename Work> double best_microseconds(Work work) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void draw_full_screen_window() {
    draw_window(1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, 0);
}

// The field as the line editor leaves it with `typed` characters in it.
void fill_field(int typed) {
    con_set_attribute(field_attribute);
    print_at(field_column, field_row, "%-*.*s", field_width, typed, "The quick brown fox");
    move_cursor(static_cast<int16_t>(field_column + typed), field_row);
}

} // namespace

int main() {
    static std::array<uint8_t, SLOT_RECORD_SIZE> work;
    screen_work = work.data(); // drawing needs only the library's screen buffer

    platform::headless::reset();
    terminal_renderer renderer;
    renderer.start_on_own_screen();
    draw_full_screen_window();
    const size_t window_bytes = show(renderer).size();

    fill_field(4);
    show(renderer);
    fill_field(5);
    const std::string one_character = show(renderer);

    const double full_time = best_microseconds([&] {
        platform::headless::reset();
        renderer.start_on_own_screen();
        draw_full_screen_window();
        show(renderer);
    });
    const double character_time = best_microseconds([&] {
        fill_field(4);
        show(renderer);
        fill_field(5);
        show(renderer);
    });
    const double idle_time = best_microseconds([&] { show(renderer); });

    std::printf("(a) draw_window(1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, 0) on a blank screen: "
                "%zu bytes\n",
                window_bytes);
    std::printf("(b) one more character typed into a 50-column field: %zu bytes\n",
                one_character.size());
    std::printf("time: (a) with the drawing %.1f us, (b) two updates %.2f us, "
                "nothing changed %.2f us\n",
                full_time, character_time, idle_time);
    return 0;
}
