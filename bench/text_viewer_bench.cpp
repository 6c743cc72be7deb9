// Measures a page turn of the text viewer near the start and 1.9 GB deep in a sparse file
// with the same text at both places: each turn reads one block at the page start (PgUp one
// block for its backward scan and one for the page), so the two times should match. The
// viewer runs on the headless front end, so the figures are the viewer's own (reads, clearing
// the window, writing the page into video memory), without a terminal's output.
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/key_names.h"
#include "utilities/text_viewer_start.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int32_t deep = 1'900'000'000;
constexpr int turns = 500;
constexpr int rounds = 5;
// Each of the two text regions holds more pages than the turns of one run.
constexpr size_t text_size = 2u * 1024 * 1024;

using seconds = std::chrono::duration<double>;

std::string numbered_text() {
    std::string text;
    for (int n = 1; text.size() < text_size; ++n) {
        text +=
            "Line " + std::to_string(n) + std::string(static_cast<size_t>(n % 50), '.') + "\r\n";
    }
    return text;
}

bool write_sparse_file(const std::string &path) {
    const std::string text = numbered_text();
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.seekp(deep);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.good();
}

// Seconds of one viewer run from `start` with `count` presses of `key` and then Esc.
double timed_run(int16_t mode, int32_t start, uint16_t key, int count) {
    platform::headless::reset();
    draw_window(1, 1, 80, 25, 2, 0, 7, 1, 1, 0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        platform::headless::push_key(key);
    }
    platform::headless::push_key(KB_ESC);
    const auto begin = std::chrono::steady_clock::now();
    const int16_t result = view_file_from("view.txt", mode, start);
    const double elapsed = seconds(std::chrono::steady_clock::now() - begin).count();
    if (result != 0) {
        std::fprintf(stderr, "view_file failed with %d\n", result);
        std::exit(1);
    }
    return elapsed;
}

// Microseconds of one page turn: the best run with `turns` presses less the best run with
// none (the first page), shared out over the presses.
double turn_us(int16_t mode, int32_t start, uint16_t key) {
    double with_turns = 1e9, without = 1e9;
    for (int round = 0; round < rounds; ++round) {
        with_turns = std::min(with_turns, timed_run(mode, start, key, turns));
        without = std::min(without, timed_run(mode, start, key, 0));
    }
    return (with_turns - without) / turns * 1e6;
}

} // namespace

int main() {
    std::string directory =
        (std::filesystem::temp_directory_path() / "viewer-bench-XXXXXX").string();
    if (!mkdtemp(directory.data()) || !platform::testing::map_drives("C=" + directory)) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    init_window(2, 2, 1, "C", 1);
    const bool written = write_sparse_file(directory + "/VIEW.TXT");
    if (written) {
        // PgUp starts in the middle of each region, so that every press has text before it.
        const int32_t middle = static_cast<int32_t>(text_size / 2);
        for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
            std::printf("mode %d: PgDn at offset 0 %.1f us, at 1.9 GB %.1f us; "
                        "PgUp at offset 1 MB %.1f us, at 1.9 GB %.1f us\n",
                        mode, turn_us(mode, 0, KB_PGDN), turn_us(mode, deep, KB_PGDN),
                        turn_us(mode, middle, KB_PGUP), turn_us(mode, deep + middle, KB_PGUP));
        }
    }
    end_window();
    std::filesystem::remove_all(directory);
    if (!written) {
        std::fprintf(stderr, "cannot write the sparse file\n");
        return 1;
    }
    return 0;
}
