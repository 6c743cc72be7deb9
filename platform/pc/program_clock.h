// The program's clock on a real machine: the time its waits have reached.
//
// A wait of n milliseconds moves the clock on by exactly n and ends when the wall clock
// reaches the clock, so that waits in a row (the notes of a piece) neither stretch by the
// time spent between them nor drift from the wall clock over a long piece. When the
// program falls behind by more than a little (it waited for a key, or was busy), the clock
// catches up with the wall clock, so that a later tone is stamped when it really starts.
#ifndef PLATFORM_PC_PROGRAM_CLOCK_H
#define PLATFORM_PC_PROGRAM_CLOCK_H

#include <chrono>
#include <cstdint>

namespace platform {

class program_clock {
  public:
    using wall = std::chrono::steady_clock;

    // How far the program may fall behind before the clock catches up: more than a late
    // wake-up after a wait, less than anyone hears as a late note.
    static constexpr std::chrono::microseconds slack{20000};

    explicit program_clock(wall::time_point start = wall::now()) : start_(start) {}

    // The program's time at `now`, in microseconds since the clock started.
    uint64_t now_us(wall::time_point now = wall::now());
    // A wait of `milliseconds` begun at `now`: moves the clock on and returns when on the
    // wall clock the wait ends.
    wall::time_point wait(uint32_t milliseconds, wall::time_point now = wall::now());

  private:
    wall::time_point start_;
    std::chrono::microseconds time_{0};
};

} // namespace platform

#endif
