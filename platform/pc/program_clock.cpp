/*
 * Keeps a time that moves forward by waits and by jumps to the wall clock.
 */
#include "platform/pc/program_clock.h"

namespace platform {

uint64_t program_clock::now_us(wall::time_point now) {
    const auto real = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
    if (real > time_ + slack) {
        time_ = real;
    }
    return static_cast<uint64_t>(time_.count());
}

program_clock::wall::time_point program_clock::wait(uint32_t milliseconds, wall::time_point now) {
    // Catches up first, or a wait after a long pause could end in the past.
    now_us(now);
    time_ += std::chrono::milliseconds(milliseconds);
    return start_ + time_;
}

} // namespace platform
