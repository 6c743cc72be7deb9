// The installer for the console tests: the program itself, with the terminal front end
// wrapped so that each time the installer takes a key, video memory as it then stands is
// in the file that TEXTWIN_VIDEO_RECORD names. The console's own cells are shown by then
// (every wait shows video memory first), so a test can set the two side by side.
//
// The link wraps `platform::active_front_end` (--wrap): the platform's calls reach the
// recorder, and the recorder reaches the terminal front end.
#include "platform/pc/front_end.h"
#include "platform/pc/video.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

platform::front_end &terminal_front_end() asm("__real__ZN8platform16active_front_endEv");
platform::front_end &recording_front_end() asm("__wrap__ZN8platform16active_front_endEv");

namespace {

// Writes the whole file anew and renames it over the old one, so that a reader never
// sees half a screen.
void record(const char *path, const std::array<uint8_t, 4000> &cells) {
    const std::string partial = std::string(path) + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const bool whole = ::write(fd, cells.data(), cells.size()) == ssize_t(cells.size());
    ::close(fd);
    if (whole) {
        ::rename(partial.c_str(), path);
    }
}

class recorder final : public platform::front_end {
  public:
    explicit recorder(platform::front_end &inner)
        : inner_(inner), path_(std::getenv("TEXTWIN_VIDEO_RECORD")) {}

    void show() override { inner_.show(); }
    bool next_key(platform::key_event &key, bool wait) override {
        const auto &cells = platform::video().cells;
        if (path_ && (!recorded_any_ || cells != last_)) {
            record(path_, cells);
            last_ = cells;
            recorded_any_ = true;
        }
        return inner_.next_key(key, wait);
    }
    void sleep_ms(uint32_t milliseconds) override { inner_.sleep_ms(milliseconds); }
    void bell() override { inner_.bell(); }
    bool stdin_is_keyboard() override { return inner_.stdin_is_keyboard(); }
    bool read_stdin_line(std::string &line) override { return inner_.read_stdin_line(line); }
    void hand_over() override { inner_.hand_over(); }
    void take_back() override { inner_.take_back(); }
    void load_font(std::span<const uint8_t> glyphs, int bytes_per_glyph, int block, int first,
                   int count) override {
        inner_.load_font(glyphs, bytes_per_glyph, block, first, count);
    }
    void use_whole_screen() override { inner_.use_whole_screen(); }
    bool shows_screen() override { return inner_.shows_screen(); }
    uint64_t program_time_us() override { return inner_.program_time_us(); }
    int terminal_fd() override { return inner_.terminal_fd(); }
    void finish(int status) override { inner_.finish(status); }

  private:
    platform::front_end &inner_;
    const char *path_;
    bool recorded_any_ = false;
    std::array<uint8_t, 4000> last_{};
};

} // namespace

platform::front_end &recording_front_end() {
    static recorder instance(terminal_front_end());
    return instance;
}
