// The speaker's devices, measured from what they produce: the WAV file and the samples ALSA
// passes on (through a configuration of the test's own that captures them into a file),
// each played by notes and chords on the headless PC and measured sample by sample.
#include "platform/pc/device_faults.h"
#include "platform/pc/program_clock.h"
#include "platform/pc/speaker_device.h"
#include "tests/support/private_mount.h"
#include "tests/support/scratch_drive.h"
#include "utilities/sound.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr double rate = 44100;

using samples = std::vector<int16_t>;

samples from_little_endian(std::string_view bytes) {
    samples out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return out;
}

// The 44 bytes a WAV file of `data_bytes` of mono 16-bit samples at 44100 Hz begins with.
std::string expected_header(uint32_t data_bytes) {
    const auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>(value >> (8 * i) & 0xff);
        }
        return out;
    };
    return "RIFF" + le(36 + data_bytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) /* PCM */ +
           le(1, 2) /* mono */ + le(44100, 4) + le(88200, 4) /* bytes a second */ +
           le(2, 2) /* bytes a frame */ + le(16, 2) + "data" + le(data_bytes, 4);
}

// A stretch of sound, by its samples: where it starts and ends.
struct stretch {
    size_t begin;
    size_t end;
};

// The stretches of sound (samples that are not 0) in order.
std::vector<stretch> sounding(std::span<const int16_t> wave) {
    std::vector<stretch> found;
    for (size_t i = 0; i < wave.size(); ++i) {
        if (wave[i] == 0) {
            continue;
        }
        if (found.empty() || found.back().end != i) {
            found.push_back({i, i + 1});
        } else {
            found.back().end = i + 1;
        }
    }
    return found;
}

// The frequency from the zero crossings: half a period from one to the next.
double frequency(std::span<const int16_t> wave) {
    std::vector<size_t> crossings;
    for (size_t i = 1; i < wave.size(); ++i) {
        if ((wave[i - 1] < 0) != (wave[i] < 0)) {
            crossings.push_back(i);
        }
    }
    if (crossings.size() < 3) {
        return 0;
    }
    const double half_periods = static_cast<double>(crossings.size() - 1);
    return half_periods / 2 / (static_cast<double>(crossings.back() - crossings.front()) / rate);
}

// Samples of `milliseconds` at 44100 a second.
size_t samples_of(double milliseconds) {
    return static_cast<size_t>(milliseconds * rate / 1000 + 0.5);
}
double samples_in(double milliseconds) {
    return static_cast<double>(samples_of(milliseconds));
}

class speaker_test : public scratch_drive_test {
  protected:
    void sound_through(const std::string &setting) {
        platform::speaker_choice choice = platform::choose_speaker(setting.c_str(), -1);
        ASSERT_TRUE(choice.device) << choice.problem;
        platform::headless::sound_through(std::move(choice.device));
    }

    // 440 Hz for 500 ms, a rest of 500 ms, and a chord of four tones of 500 ms.
    static void play_the_phrase() {
        set_tempo(500);
        play_note(4, 1, 4);
        play_note(0, 0, 4);
        play_chord(1, 1, "M");
        platform::headless::close_speaker();
    }

    // What `play_the_phrase` must sound like, from the first sample of its first tone on.
    static void expect_the_phrase(std::span<const int16_t> wave) {
        const std::vector<stretch> heard = sounding(wave);
        ASSERT_EQ(heard.size(), 2u) << "a tone and a chord";
        const size_t start = heard[0].begin;
        const auto tone = wave.subspan(start, heard[0].end - start);
        EXPECT_NEAR(static_cast<double>(tone.size()), samples_in(500), 1);
        EXPECT_NEAR(frequency(tone), 440, 440 * 0.005);
        // The rest is silent for its 500 ms: the chord starts 1000 ms after the note.
        EXPECT_NEAR(static_cast<double>(heard[1].begin - start), samples_in(1000), 1);
        EXPECT_NEAR(static_cast<double>(heard[1].end - heard[1].begin), samples_in(2000), 1);
        const double chord_hertz[] = {110, 330, 275, 440};
        for (size_t i = 0; i < 4; ++i) {
            // Each quarter, less 5 ms at either side where it meets its neighbours.
            const auto quarter = wave.subspan(
                heard[1].begin + samples_of(500.0 * static_cast<double>(i) + 5), samples_of(490));
            EXPECT_NEAR(frequency(quarter), chord_hertz[i], chord_hertz[i] * 0.005)
                << "chord tone " << i + 1;
        }
    }
};

TEST_F(speaker_test, the_wav_file_holds_every_tone_for_its_time_on_the_program_s_clock) {
    const std::string path = drive_c.host("music.wav");
    sound_through("wav:" + path);
    play_the_phrase();

    const std::string file = drive_c.read("music.wav");
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 44), expected_header(static_cast<uint32_t>(file.size() - 44)));

    const samples wave = from_little_endian(std::string_view(file).substr(44));
    // From the note's start to the chord's end, and nothing more.
    EXPECT_NEAR(static_cast<double>(wave.size()), samples_in(3000), 1);
    expect_the_phrase(wave);
}

// A write that fails in the middle of the piece: the file ends at the last whole write, its
// header true to what it holds, and the end says so. Played in a child process, which the
// file-size limit may end.
TEST_F(speaker_test, a_wav_file_that_cannot_grow_keeps_what_went_before_and_says_why) {
    sound_through("wav:" + drive_c.host("whole.wav"));
    play_the_phrase();
    const std::string whole = drive_c.read("whole.wav");
    drive_c.make_directory("small");
    const std::string small = drive_c.host("small");
    struct case_ {
        const char *name;
        std::function<bool(std::string &)> prepare; // in the test, false to skip
        rlim_t size_limit;                          // in the child
        const char *reason;
    };
    const case_ cases[] = {
        {"the file-size limit", [](std::string &) { return true; }, 48 * 1024, "File too large"},
        {"a disk that fills",
         [&](std::string &why) {
             return enter_private_mount_namespace(why) && mount_tmpfs(small, "64k", why);
         },
         RLIM_INFINITY, "No space left on device"},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        if (!c.prepare(why)) {
            std::printf("skipped: %s\n", why.c_str());
            continue;
        }
        const std::string path = small + "/cut.wav";
        const auto play_within_the_limit = [&] {
            const rlimit limit{c.size_limit, c.size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
            sound_through("wav:" + path);
            play_the_phrase();
            platform::tell_device_faults();
            std::_Exit(0);
        };
        EXPECT_EXIT(
            play_within_the_limit(), testing::ExitedWithCode(0),
            "^TEXTWIN_SOUND=wav:" + path + ": cannot write " + path + " \\(" + c.reason +
                "\\); the file holds the first [0-9]+\\.[0-9] s of the sound, the rest is lost\n$");
        const std::string cut = drive_c.read("small/cut.wav");
        ASSERT_GT(cut.size(), 44u);
        EXPECT_LT(cut.size(), whole.size());
        EXPECT_EQ(cut.size() % 2, 0u) << "whole samples";
        EXPECT_EQ(cut.substr(0, 44), expected_header(static_cast<uint32_t>(cut.size() - 44)));
        EXPECT_EQ(cut.substr(44), whole.substr(44, cut.size() - 44))
            << "the piece as far as it went";
        ::unlink(path.c_str());
    }
}

// ALSA's configuration of the test: a device that writes what it is given into a file and
// passes it on to the null device, which takes samples as fast as they come.
class alsa_speaker_test : public speaker_test {
  protected:
    void SetUp() override {
        speaker_test::SetUp();
        capture = drive_c.host("capture.raw");
        drive_c.write("asound.conf", "pcm.capture {\n"
                                     "  type file\n"
                                     "  slave.pcm { type null }\n"
                                     "  file \"" +
                                         capture +
                                         "\"\n"
                                         "  format \"raw\"\n"
                                         "}\n"
                                         "pcm.!default capture\n");
        ::setenv("ALSA_CONFIG_PATH", drive_c.host("asound.conf").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ALSA_CONFIG_PATH");
        speaker_test::TearDown();
    }
    std::string capture;
};

TEST_F(alsa_speaker_test, the_sound_card_gets_every_tone_for_its_time_paced_by_the_clock) {
    sound_through("alsa:capture");
    const auto started = std::chrono::steady_clock::now();
    play_the_phrase();
    // The writer kept to the clock although the device would have taken it all at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
    expect_the_phrase(from_little_endian(drive_c.read("capture.raw")));
}

TEST_F(alsa_speaker_test, the_setting_chooses_the_device) {
    struct row {
        const char *setting;
        bool device;
        const char *problem;
    };
    const std::string unwritable = "wav:" + drive_c.host("none/music.wav");
    // A FIFO that nobody reads, and a device: neither is waited for nor written.
    const std::string fifo = drive_c.host("music.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifo_setting = "wav:" + fifo;
    const std::string fifo_problem =
        "TEXTWIN_SOUND=" + fifo_setting + ": cannot write " + fifo + " (not a regular file)";
    const row rows[] = {
        {"", true, ""}, // auto: no virtual console, but ALSA's default opens
        {"auto", true, ""},
        {"alsa", true, ""},
        {"alsa:capture", true, ""},
        {"off", false, ""},
        {"console", false, "TEXTWIN_SOUND=console: the terminal is no Linux virtual console"},
        {"alsa:nowhere", false,
         "TEXTWIN_SOUND=alsa:nowhere: the ALSA device nowhere cannot be opened"},
        {unwritable.c_str(), false, "cannot write"},
        {fifo_setting.c_str(), false, fifo_problem.c_str()},
        {"wav:/dev/null", false,
         "TEXTWIN_SOUND=wav:/dev/null: cannot write /dev/null (not a regular file)"},
        {"wav:", false, "not one of auto, console, alsa, alsa:DEVICE, wav:FILE, off"},
        {"beep", false, "TEXTWIN_SOUND=beep: not one of"},
    };
    for (const row &r : rows) {
        const platform::speaker_choice choice = platform::choose_speaker(r.setting, -1);
        EXPECT_EQ(choice.device != nullptr, r.device) << r.setting;
        EXPECT_NE(choice.problem.find(r.problem), std::string::npos)
            << r.setting << ": " << choice.problem;
        EXPECT_EQ(choice.problem.empty(), *r.problem == 0) << r.setting;
    }
    // Without a device that opens, auto is off, and says nothing.
    drive_c.write("quiet.conf", "pcm.quiet { type null }\n");
    ::setenv("ALSA_CONFIG_PATH", drive_c.host("quiet.conf").c_str(), 1);
    const platform::speaker_choice quiet = platform::choose_speaker("auto", -1);
    EXPECT_FALSE(quiet.device);
    EXPECT_EQ(quiet.problem, "");
}

// A virtual console as the kernel's tone call sees it.
struct fake_console final : platform::console_tone_port {
    bool virtual_console = true;
    std::vector<unsigned> *divisors;
    explicit fake_console(std::vector<unsigned> *record) : divisors(record) {}
    bool is_virtual_console() override { return virtual_console; }
    bool set_divisor(unsigned divisor) override {
        divisors->push_back(divisor);
        return true;
    }
};

TEST(console_speaker_test, sets_the_timer_divisor_of_each_tone_and_silences_at_the_end) {
    std::vector<unsigned> divisors;
    std::string problem;
    auto speaker =
        platform::open_console_speaker(std::make_unique<fake_console>(&divisors), problem);
    ASSERT_TRUE(speaker) << problem;
    speaker->sound(440, 0);
    speaker->sound(19, 1000);
    speaker->sound(0, 2000);
    speaker->sound(65535, 3000);
    speaker.reset();
    EXPECT_EQ(divisors, (std::vector<unsigned>{0, 2711, 62798, 0, 18, 0}));

    auto terminal = std::make_unique<fake_console>(&divisors);
    terminal->virtual_console = false;
    EXPECT_FALSE(platform::open_console_speaker(std::move(terminal), problem));
}

using wall = platform::program_clock::wall;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(program_clock_test, waits_in_a_row_keep_time_whatever_their_late_wake_ups) {
    const wall::time_point start = wall::now();
    platform::program_clock clock(start);
    wall::time_point woke = start;
    for (int i = 0; i < 1000; ++i) {
        // Each wait wakes 3 ms late, and 0.5 ms pass before the next.
        woke = clock.wait(10, woke + microseconds(500)) + milliseconds(3);
    }
    EXPECT_EQ(woke - milliseconds(3), start + milliseconds(10000));
    EXPECT_EQ(clock.now_us(woke), 10000000u);
}

TEST(program_clock_test, catches_up_with_the_wall_clock_after_the_program_fell_behind) {
    const wall::time_point start = wall::now();
    platform::program_clock clock(start);
    EXPECT_EQ(clock.wait(100, start), start + milliseconds(100));
    // A key was awaited for five seconds: the next tone starts then.
    EXPECT_EQ(clock.now_us(start + milliseconds(5100)), 5100000u);
    EXPECT_EQ(clock.wait(100, start + milliseconds(5100)), start + milliseconds(5200));
    // Within the slack the clock stays where the waits left it.
    EXPECT_EQ(clock.now_us(start + milliseconds(5215)), 5200000u);
}

} // namespace
