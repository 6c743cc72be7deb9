// The speaker's tone as samples, for the sound card and for WAV files: a square wave of the
// tone's exact frequency, mono, 16-bit, 44100 samples a second, silence while it is off.
#ifndef PLATFORM_PC_SQUARE_WAVE_H
#define PLATFORM_PC_SQUARE_WAVE_H

#include <cstdint>
#include <span>

namespace platform {

constexpr unsigned sample_rate = 44100;

// The number of the sample that `us` microseconds after the first one falls on, to the
// nearest; counted from the start, so that rounding never adds up.
constexpr uint64_t sample_at(uint64_t us) {
    return (us * sample_rate + 500000) / 1000000;
}

class square_wave {
  public:
    // The tone from the next sample on; 0 is silence. A tone that follows silence starts
    // with its upper half; one that follows another tone goes on from its phase.
    void set(uint16_t hertz);
    void fill(std::span<int16_t> samples);

  private:
    uint16_t hertz_ = 0;
    // Where in its period the wave is, in 1/sample_rate of a period, so that the
    // frequency is exact over any length.
    uint32_t phase_ = 0;
};

} // namespace platform

#endif
