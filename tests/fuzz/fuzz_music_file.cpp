// Music files for play_music_file on the headless PC, whose speaker only records its tones
// and whose clock is virtual (a piece of hours is played at once): any file, with any piece
// tempo, present, read-only or missing, with or without a key that stops it. Every way out
// closes the file and frees what the call took, and leaves the speaker off.
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_harness.h"
#include "utilities/sound.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>

#include <string>

namespace {

using fuzz::require;

constexpr const char *music_name = "SONG.MUS";
enum class file_state { present, read_only, missing };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto piece_tempo = input.ConsumeIntegral<int16_t>();
    const auto state = static_cast<file_state>(input.ConsumeIntegralInRange(0, 2));
    const bool key_pressed = input.ConsumeBool();
    const std::string music = input.ConsumeRemainingBytesAsString();

    fuzz::start_pc();
    fuzz::write_file(music_name, music);
    fuzz::set_mode(music_name, state == file_state::read_only ? 0444 : 0644);
    if (state == file_state::missing) {
        fuzz::remove_file(music_name);
    }
    if (key_pressed) {
        platform::headless::push_key(0x1F73); // s
    }

    const int descriptors = fuzz::open_descriptors();
    const int blocks = platform::testing::allocations_outstanding();
    const int16_t result = play_music_file(piece_tempo, "C:\\SONG.MUS");
    require(fuzz::open_descriptors() == descriptors, "a descriptor left open");
    require(platform::testing::allocations_outstanding() == blocks, "a heap block left taken");
    const auto &tones = platform::headless::tones();
    require(tones.empty() || tones.back().hertz == 0, "the speaker left sounding");
    if (state != file_state::present) {
        require(result != 0 && tones.empty(), "a file that cannot be opened played");
    }
    if (key_pressed && result == 0x1F73) {
        require(platform::headless::keys_left() == 0, "the stopping key left in the queue");
    }
    return 0;
}
