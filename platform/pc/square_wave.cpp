#include "platform/pc/square_wave.h"

namespace platform {

namespace {

// About a quarter of full scale: loud enough to hear, far from clipping after a mixer.
constexpr int16_t amplitude = 8192;

} // namespace

void square_wave::set(uint16_t hertz) {
    if (hertz_ == 0) {
        phase_ = 0;
    }
    hertz_ = hertz;
}

void square_wave::fill(std::span<int16_t> samples) {
    for (int16_t &sample : samples) {
        if (hertz_ == 0) {
            sample = 0;
            continue;
        }
        sample = phase_ < sample_rate / 2 ? amplitude : static_cast<int16_t>(-amplitude);
        phase_ += hertz_;
        while (phase_ >= sample_rate) {
            phase_ -= sample_rate;
        }
    }
}

} // namespace platform
