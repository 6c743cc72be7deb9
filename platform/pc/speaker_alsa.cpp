// The speaker through the sound card: a square wave of the tone's frequency played through
// ALSA, and through its plugins through PulseAudio or PipeWire.
//
// A writer thread of its own feeds the device, paced by the wall clock and never by how
// fast the device takes samples (some take them as fast as they come). The wave follows
// the program's clock: sample n stands for the program's time n / 44100 s after the first
// change, and is written `margin` after that time has come on the wall clock, so that every
// change has arrived before its sample is due and every tone lasts exactly its time. The
// device plays a little behind the writer (`prefill`), so that a late wake-up does not
// starve it; a tone is heard well within 20 ms of its call. A device that falls behind
// (its buffer full) loses the samples it cannot take, rather than making the music late.
//
// libasound is loaded the first time an ALSA device is opened; without it the speaker is
// silent.
#include "platform/pc/host_library.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/square_wave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace platform {

namespace {

using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto margin = 5ms;
constexpr unsigned prefill_samples = sample_rate / 100; // 10 ms
constexpr auto writer_period = 2ms;
constexpr unsigned device_latency_us = 40000;

#define ALSA_CALLS(CALL)                                                                           \
    CALL(snd_lib_error_set_handler)                                                                \
    CALL(snd_pcm_avail_update)                                                                     \
    CALL(snd_pcm_close)                                                                            \
    CALL(snd_pcm_drain)                                                                            \
    CALL(snd_pcm_nonblock)                                                                         \
    CALL(snd_pcm_open)                                                                             \
    CALL(snd_pcm_recover)                                                                          \
    CALL(snd_pcm_set_params)                                                                       \
    CALL(snd_pcm_sw_params)                                                                        \
    CALL(snd_pcm_sw_params_current)                                                                \
    CALL(snd_pcm_sw_params_set_start_threshold)                                                    \
    CALL(snd_pcm_sw_params_sizeof)                                                                 \
    CALL(snd_pcm_writei)                                                                           \
    CALL(snd_strerror)

struct alsa_calls {
    ALSA_CALLS(HOST_LIBRARY_POINTER)
};

const alsa_calls *alsa() {
    return load_host_library<alsa_calls>(
        {"libasound.so.2", "libasound2", "the speaker is silent"},
        [](alsa_calls &calls, auto resolve) { ALSA_CALLS(HOST_LIBRARY_RESOLVE) });
}

// ALSA writes its complaints to standard error, where they would spoil the screen.
void quiet(const char *, int, const char *, int, const char *, ...) {}

struct change {
    uint64_t sample;
    uint16_t hertz;
};

class alsa_speaker final : public speaker_device {
  public:
    explicit alsa_speaker(snd_pcm_t *pcm) : pcm_(pcm) {
        // The signals of the program stay with the program's own thread.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        writer_ = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    ~alsa_speaker() override {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        woken_.notify_one();
        writer_.join();
        alsa()->snd_pcm_nonblock(pcm_, 0);
        alsa()->snd_pcm_drain(pcm_);
        alsa()->snd_pcm_close(pcm_);
    }

    void sound(uint16_t hertz, uint64_t at_us) override {
        {
            const std::lock_guard lock(mutex_);
            if (!started_) {
                origin_us_ = at_us;
                origin_wall_ = steady::now() + margin;
                started_ = true;
            }
            changes_.push_back({sample_at(at_us > origin_us_ ? at_us - origin_us_ : 0), hertz});
            last_change_ = changes_.back().sample;
        }
        woken_.notify_one();
    }

  private:
    void run() {
        {
            std::unique_lock lock(mutex_);
            woken_.wait(lock, [this] { return started_ || closing_; });
            if (!started_) {
                return;
            }
        }
        prefill();
        for (;;) {
            const uint64_t due = samples_due();
            bool last_round = false;
            uint64_t until = due;
            {
                const std::lock_guard lock(mutex_);
                std::move(changes_.begin(), changes_.end(), std::back_inserter(pending_));
                changes_.clear();
                if (closing_ && due >= last_change_) {
                    until = last_change_;
                    last_round = true;
                }
            }
            render_until(until);
            if (last_round || broken_) {
                return;
            }
            std::this_thread::sleep_for(writer_period);
        }
    }

    uint64_t samples_due() const {
        const steady::time_point now = steady::now();
        if (now <= origin_wall_) {
            return 0;
        }
        const auto since =
            std::chrono::duration_cast<std::chrono::microseconds>(now - origin_wall_);
        return sample_at(static_cast<uint64_t>(since.count()));
    }

    // The wave up to sample `end`, each change at its sample (a late one at once).
    void render_until(uint64_t end) {
        std::array<int16_t, 1024> samples;
        while (rendered_ < end && !broken_) {
            while (!pending_.empty() && pending_.front().sample <= rendered_) {
                wave_.set(pending_.front().hertz);
                pending_.pop_front();
            }
            uint64_t stop = end;
            if (!pending_.empty()) {
                stop = std::min(stop, pending_.front().sample);
            }
            const auto count =
                static_cast<size_t>(std::min<uint64_t>(stop - rendered_, samples.size()));
            wave_.fill({samples.data(), count});
            write({samples.data(), count});
            rendered_ += count;
        }
    }

    // The device starts (and starts again after an underrun) with a little silence.
    void prefill() {
        std::array<int16_t, prefill_samples> silence{};
        if (alsa()->snd_pcm_writei(pcm_, silence.data(), silence.size()) < 0) {
            broken_ = true;
        }
    }

    // Hands samples to the device, as many as it has room for: a device whose buffer is
    // full is behind, and the rest is lost. After an underrun the device is prepared again.
    void write(std::span<const int16_t> samples) {
        while (!samples.empty() && !broken_) {
            snd_pcm_sframes_t result = alsa()->snd_pcm_avail_update(pcm_);
            if (result == 0) {
                return;
            }
            if (result > 0) {
                const auto room = static_cast<snd_pcm_uframes_t>(result);
                result =
                    alsa()->snd_pcm_writei(pcm_, samples.data(), std::min(room, samples.size()));
                if (result >= 0) {
                    samples = samples.subspan(static_cast<size_t>(result));
                    continue;
                }
                if (result == -EAGAIN) {
                    return;
                }
            }
            if (alsa()->snd_pcm_recover(pcm_, static_cast<int>(result), 1) < 0) {
                broken_ = true;
                return;
            }
            prefill();
        }
    }

    snd_pcm_t *pcm_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable woken_;
    // Shared with the program's thread, under the mutex.
    bool started_ = false;
    bool closing_ = false;
    uint64_t origin_us_ = 0;
    steady::time_point origin_wall_;
    std::deque<change> changes_;
    uint64_t last_change_ = 0;
    // The writer's own.
    std::deque<change> pending_;
    uint64_t rendered_ = 0;
    bool broken_ = false;
    square_wave wave_;
};

// Mono 16-bit samples at 44100 Hz; 0 or ALSA's error.
int set_up(const alsa_calls &a, snd_pcm_t *pcm) {
    int error = a.snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                     sample_rate, 1, device_latency_us);
    // The device starts with the first samples written, not once its buffer is full.
    std::vector<std::max_align_t> storage(
        (a.snd_pcm_sw_params_sizeof() + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    auto *software = reinterpret_cast<snd_pcm_sw_params_t *>(storage.data());
    if (error == 0) {
        error = a.snd_pcm_sw_params_current(pcm, software);
    }
    if (error == 0) {
        error = a.snd_pcm_sw_params_set_start_threshold(pcm, software, 1);
    }
    return error == 0 ? a.snd_pcm_sw_params(pcm, software) : error;
}

} // namespace

std::unique_ptr<speaker_device> open_alsa_speaker(const std::string &name, std::string &problem) {
    // Without the library, which says so itself, there is no device and nothing more to say.
    const alsa_calls *a = alsa();
    if (!a) {
        problem.clear();
        return nullptr;
    }
    a->snd_lib_error_set_handler(quiet);
    snd_pcm_t *pcm = nullptr;
    int error = a->snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0 && (error = set_up(*a, pcm)) < 0) {
        a->snd_pcm_close(pcm);
    }
    if (error < 0) {
        problem = "the ALSA device " + name + " cannot be opened (" + a->snd_strerror(error) + ")";
        return nullptr;
    }
    return std::make_unique<alsa_speaker>(pcm);
}

} // namespace platform
