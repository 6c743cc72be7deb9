// The headless front end: the emulated PC without a terminal, for tests. Keys are pushed by
// the test, the screen is read back as characters and attributes, waits advance a virtual
// clock instead of sleeping, and the bell, loaded glyphs and the end of the program are
// recorded.
#ifndef PLATFORM_HEADLESS_HEADLESS_H
#define PLATFORM_HEADLESS_HEADLESS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class speaker_device;
}

namespace platform::headless {

// A freshly switched-on PC: blank screen, full-screen window, attribute 7, no keys, the
// clock at 0, nothing recorded.
void reset();

// Keys, in the order they are to be read.
void push_key(uint16_t bios_code, uint8_t modifiers = 0);
// Each character as the key of the US layout that types it ("\r" is Enter, "\x1b" Esc).
void push_text(std::string_view text);
// Standard input for line input (standard input is a pipe unless `stdin_from_keyboard`).
void push_stdin(std::string_view text);
void stdin_from_keyboard(bool from_keyboard);
// Keys still waiting to be read.
size_t keys_left();

// The screen: a row as 80 characters (code page 437 bytes, 0 shown as a blank).
std::string row_text(int row);
// Text of `length` cells from (column, row).
std::string text_at(int column, int row, int length);
uint8_t char_at(int column, int row);
uint8_t attribute_at(int column, int row);
// The cursor in screen coordinates, and whether it shows.
int cursor_column();
int cursor_row();
bool cursor_visible();

// The virtual clock in milliseconds, moved on by every wait.
uint64_t clock_ms();
int bells();
// The glyphs loaded through the character generator, 256 x 32 bytes like a VGA font
// block, and how many loads there were.
const std::vector<uint8_t> &font();
int font_loads();
// Times the display was shown (each wait shows it once).
int shows();

// The printers: each BIOS printer number (0 to 2) has a recorder, which keeps what it is
// sent and answers with the status the test sets. A test that maps printers of its own
// (platform/pc/printer_device.h) replaces them until the next reset.
struct printer_recorder {
    // What the test sets: so many status reads from now on report busy; so many sends report
    // the printer not selected (and the character is lost); fault bits (time-out, I/O error,
    // paper out) that every read and send reports after those.
    uint64_t busy_polls = 0;
    uint64_t unselected_sends = 0;
    uint8_t fault = 0;
    // What happened: status reads, characters sent (lost ones included), the characters of
    // the open job, the finished jobs.
    uint64_t polls = 0;
    uint64_t sends = 0;
    std::string printed;
    std::vector<std::string> jobs;
};
printer_recorder &printer(int number);

// The speaker: every tone start (its hertz) and stop (0) with the virtual clock's time.
struct tone_change {
    uint64_t at_ms;
    uint16_t hertz;
    bool operator==(const tone_change &) const = default;
};
const std::vector<tone_change> &tones();
// Also sounds the speaker through `device`, stamped with the virtual clock, until
// `close_speaker` (or the next reset) closes it.
void sound_through(std::unique_ptr<speaker_device> device);
void close_speaker();

} // namespace platform::headless

#endif
