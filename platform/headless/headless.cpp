// The headless front end. Nothing here touches the host's terminal.
#include "platform/headless/headless.h"

#include "platform/pc/front_end.h"
#include "platform/pc/key_codes.h"
#include "platform/pc/power_on.h"
#include "platform/pc/printer.h"
#include "platform/pc/printer_device.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/video.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

namespace platform {

namespace {

// Each glyph owns 32 bytes whatever its height, so glyph n starts at byte n * 32 and 256 glyphs
// take 8192 bytes.
constexpr size_t vga_glyph_stride = 32;

// Reset assigns a newly made object over the running one, so the initial value of each field here
// is also its value after a reset.
class headless_front_end final : public front_end {
  public:
    std::deque<key_event> keys;
    std::string standard_input;
    bool stdin_keyboard = false;
    uint64_t clock = 0;
    int bell_count = 0;
    int show_count = 0;
    std::vector<uint8_t> glyphs = std::vector<uint8_t>(256 * vga_glyph_stride, 0);
    int font_load_count = 0;
    std::vector<headless::tone_change> tone_changes;
    std::unique_ptr<speaker_device> speaker;

    void show() override { ++show_count; }

    // A waiting read on an empty queue ends the process with a message, since a virtual wait
    // brings no keys and the test would hang. Without `wait` it returns false and leaves `key` as
    // it was.
    bool next_key(key_event &key, bool wait) override {
        if (keys.empty()) {
            if (wait) {
                die("the program waits for a key, but the test pushed no more keys");
            }
            return false;
        }
        key = keys.front();
        keys.pop_front();
        return true;
    }

    void sleep_ms(uint32_t milliseconds) override { clock += milliseconds; }
    void bell() override { ++bell_count; }
    bool stdin_is_keyboard() override { return stdin_keyboard; }

    // Takes one line off the front of the pushed text and drops its newline. With "ab\ncd" pushed,
    // the calls give "ab", then "cd", then false; a lone "\n" gives an empty line and true.
    bool read_stdin_line(std::string &line) override {
        if (standard_input.empty()) {
            return false;
        }
        const auto end = standard_input.find('\n');
        line = standard_input.substr(0, end);
        // The last line may lack a newline. Then npos is passed as the count and erases
        // everything, whereas npos + 1 would wrap to 0, erase nothing and return the same line
        // again and again.
        standard_input.erase(0, end == std::string::npos ? end : end + 1);
        return true;
    }

    // What a child left on the screen is not known; the screen counts as blank.
    void hand_over() override {}
    // Only the cells are blanked; the cursor position and shape stay as they were.
    void take_back() override { blank_video_cells(); }

    // Copies each glyph to its own slot: with `first` 65 and 16 bytes per glyph, the first one
    // lands at bytes 2080 to 2095 and the other 16 bytes of the slot keep their old content.
    // Glyphs past 255 are dropped. `font` must hold `count` * `bytes_per_glyph` bytes, as subspan
    // does not check.
    void load_font(std::span<const uint8_t> font, int bytes_per_glyph, int /*block*/, int first,
                   int count) override {
        ++font_load_count;
        // Taller glyphs are cut to the slot, so they cannot run into the next one, while the
        // source still advances by the full `bytes_per_glyph`.
        const auto height = static_cast<size_t>(std::min<int>(bytes_per_glyph, vga_glyph_stride));
        for (int i = 0; i < count && first + i < 256; ++i) {
            const auto from = font.subspan(static_cast<size_t>(i * bytes_per_glyph), height);
            std::copy(from.begin(), from.end(),
                      glyphs.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(first + i) *
                                                                   vga_glyph_stride));
        }
    }

    uint64_t program_time_us() override { return clock * 1000; }
    int terminal_fd() override { return -1; }

    // A death test reads what the program showed last from standard error.
    void finish(int status) override {
        // This returns to its caller; `dos_exit` ends the process afterwards.
        std::fprintf(stderr, "program ended with status %d; the screen:\n", status);
        dump_screen();
    }

    [[noreturn]] void die(const char *why) {
        std::fprintf(stderr, "headless front end: %s; the screen:\n", why);
        dump_screen();
        std::abort();
    }

    static void dump_screen() {
        for (int row = 1; row <= 25; ++row) {
            std::fprintf(stderr, "%s\n", headless::row_text(row).c_str());
        }
    }
};

// A recorder behind a printer number, as the platform's printer table holds its printers.
class recording_printer final : public printer_device {
  public:
    headless::printer_recorder record;

    // Busy polls are used up before the fault shows: with `busy_polls` 2 and a fault set, two
    // reads report only PRINTER_SELECTED and the third reports the fault.
    uint8_t status() override {
        ++record.polls;
        if (record.busy_polls > 0) {
            --record.busy_polls;
            return PRINTER_SELECTED;
        }
        return record.fault != 0 ? record.fault : printer_ready;
    }

    // Unselected sends are used up first, then the fault applies. Either way the character is
    // counted in `sends` but does not reach `printed`.
    uint8_t print(uint8_t ch) override {
        ++record.sends;
        if (record.unselected_sends > 0) {
            --record.unselected_sends;
            return PRINTER_NOT_BUSY;
        }
        if (record.fault != 0) {
            return record.fault;
        }
        record.printed.push_back(static_cast<char>(ch));
        return printer_ready;
    }

    uint8_t end_job() override {
        // Ending a job in which nothing was printed adds no entry to `jobs`.
        if (!record.printed.empty()) {
            record.jobs.push_back(std::move(record.printed));
            // A moved-from string has an unspecified value, so it is emptied explicitly before the
            // next job.
            record.printed.clear();
        }
        return printer_ready;
    }
};

// Declared ahead because `recording_speaker` uses the instance before its definition.
headless_front_end &headless_instance();

// The speaker's device: records every change with the virtual clock's time, and passes it
// on to the device of `sound_through`.
class recording_speaker final : public speaker_device {
  public:
    void sound(uint16_t hertz, uint64_t at_us) override {
        headless_front_end &front = headless_instance();
        // Microseconds are cut to whole milliseconds for the record, so 1999 becomes 1; the device
        // below gets the full value.
        front.tone_changes.push_back({at_us / 1000, hertz});
        if (front.speaker) {
            front.speaker->sound(hertz, at_us);
        }
    }
};

// The slots hold null pointers until `reset_printers` fills them, so `reset` must run before
// `printer` is used.
std::array<std::shared_ptr<recording_printer>, printer_count> &recording_printers() {
    static std::array<std::shared_ptr<recording_printer>, printer_count> recorders;
    return recorders;
}

void reset_printers() {
    for (int number = 0; number < printer_count; ++number) {
        auto &recorder = recording_printers()[static_cast<size_t>(number)];
        // A new recorder takes the place of the old one, so a reference taken from `printer`
        // before a reset no longer names the recorder in use.
        recorder = std::make_shared<recording_printer>();
        set_printer(number, recorder);
    }
}

headless_front_end &headless_instance() {
    static headless_front_end instance;
    return instance;
}

} // namespace

front_end &active_front_end() {
    return headless_instance();
}

namespace headless {

void reset() {
    // Assigning over the instance keeps its address, so references from `active_front_end`, `font`
    // and `tones` stay valid and see the cleared state. It also drops the device set by
    // `sound_through`.
    headless_instance() = headless_front_end{};
    reset_video();
    reset_console();
    reset_keyboard();
    reset_printers();
    set_speaker(std::make_unique<recording_speaker>(), "the headless recorder");
}

void push_key(uint16_t bios_code, uint8_t modifiers) {
    headless_instance().keys.push_back({bios_code, modifiers});
}

void push_text(std::string_view text) {
    for (const char c : text) {
        // The modifiers stay 0 even for shifted characters: "A" arrives as 0x1E41 without a shift
        // flag.
        push_key(bios_code_for_char(static_cast<uint8_t>(c)));
    }
}

void push_stdin(std::string_view text) {
    headless_instance().standard_input += text;
}
void stdin_from_keyboard(bool from_keyboard) {
    headless_instance().stdin_keyboard = from_keyboard;
}
size_t keys_left() {
    return headless_instance().keys.size();
}

uint8_t char_at(int column, int row) {
    return video().cells[cell_offset(column, row)];
}
uint8_t attribute_at(int column, int row) {
    return video().cells[cell_offset(column, row) + 1];
}

// Stops at column 80, so the result can be shorter than `length`: from column 78 with length 10 it
// has 3 characters.
std::string text_at(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length && column + i <= 80; ++i) {
        const uint8_t c = char_at(column + i, row);
        text.push_back(c == 0 ? ' ' : static_cast<char>(c));
    }
    return text;
}

std::string row_text(int row) {
    return text_at(1, row, 80);
}

int cursor_column() {
    return video().cursor_column;
}
int cursor_row() {
    return video().cursor_row;
}
bool cursor_visible() {
    return video().cursor_visible();
}

uint64_t clock_ms() {
    return headless_instance().clock;
}
int bells() {
    return headless_instance().bell_count;
}
const std::vector<uint8_t> &font() {
    return headless_instance().glyphs;
}
int font_loads() {
    return headless_instance().font_load_count;
}
int shows() {
    return headless_instance().show_count;
}

printer_recorder &printer(int number) {
    // A number outside the table throws std::out_of_range, a negative one too, because the cast
    // makes it huge.
    return recording_printers().at(static_cast<size_t>(number))->record;
}

const std::vector<tone_change> &tones() {
    return headless_instance().tone_changes;
}
void sound_through(std::unique_ptr<speaker_device> device) {
    headless_instance().speaker = std::move(device);
}
void close_speaker() {
    headless_instance().speaker.reset();
}

} // namespace headless

} // namespace platform
