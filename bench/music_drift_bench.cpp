// The drift of a long piece against the wall clock, on the WAV and the ALSA device: a music
// file of about a minute (notes, rests and chords of 62 and 125 ms) played by
// play_music_file on the terminal front end, whose waits keep the program's clock. For each
// device it reports how much longer than the piece's own length the playing took on the
// wall clock, and how long the piece is in what the device produced (the WAV file, and the
// samples an ALSA capture device of the benchmark's own wrote out, from the first sound to
// the last). Each device runs in a process of its own, as the setting is read once.
//
//     music_drift_bench [SECONDS]     (60 unless told)
#include "utilities/sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr double samples_per_ms = 44.1;

std::string word(int value) {
    return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}

// A piece of repeats of a bar: a quarter, two eighths, an eighth rest and a chord of
// sixteenths at tempo 125: 125 + 62 + 62 + 62 + 4 * 62 = 559 ms.
constexpr int bar_ms = 559;
std::string piece(int bars) {
    const std::string bar = word(0) + word(4) + word(1) + word(4) + '\0' + //
                            word(0) + word(4) + word(5) + word(8) + '\0' + //
                            word(0) + word(4) + word(8) + word(8) + '\0' + //
                            word(0) + word(0) + word(0) + word(8) + '\0' + //
                            word(1) + word(1) + word(2) + std::string("M\0\0", 3);
    std::string music = word(125);
    for (int i = 0; i < bars; ++i) {
        music += bar;
    }
    return music;
}

std::string read_all(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// From the first sample that sounds to the last, in milliseconds.
double sounding_ms(const std::string &bytes, size_t header) {
    const size_t count = bytes.size() > header ? (bytes.size() - header) / 2 : 0;
    auto sample = [&](size_t i) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[header + 2 * i]) |
                                    static_cast<uint8_t>(bytes[header + 2 * i + 1]) << 8);
    };
    size_t first = 0;
    while (first < count && sample(first) == 0) {
        ++first;
    }
    size_t last = count;
    while (last > first && sample(last - 1) == 0) {
        --last;
    }
    return static_cast<double>(last - first) / samples_per_ms;
}

// In the child, started in the piece's directory (drive C:): plays it and prints the wall
// time it took.
int play() {
    const auto start = std::chrono::steady_clock::now();
    const int16_t result = play_music_file(0, "PIECE.MUS");
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
    return result == 0 ? 0 : 1;
}

// Runs this program as the player with `setting`; returns its wall time in ms, or -1.
double run_player(const char *self, const std::string &directory, const std::string &setting) {
    ::setenv("TEXTWIN_SOUND", setting.c_str(), 1);
    ::setenv("TEXTWIN_DRIVES", ("C=" + directory).c_str(), 1);
    const std::string output = directory + "/wall.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<std::string> arguments{self, "--play"};
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // A session of its own, without the terminal: the player leaves the user's alone.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, self, &actions, &attributes, argv.data(), environ) == 0) {
        ::waitpid(child, &status, 0);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        return -1;
    }
    return std::atof(read_all(output).c_str());
}

void report(const char *device, double nominal, double wall, double produced) {
    std::printf("%-5s  piece %8.1f ms   wall clock %8.1f ms (%+6.1f)   in the output %8.1f ms "
                "(%+6.1f)\n",
                device, nominal, wall, wall - nominal, produced, produced - nominal);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--play") {
        return play();
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int bars = seconds * 1000 / bar_ms;
    const double nominal = bars * bar_ms;

    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("music-drift-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "PIECE.MUS", std::ios::binary) << piece(bars);
    const std::string capture = (directory / "capture.raw").string();
    std::ofstream(directory / "asound.conf") << "pcm.capture { type file slave.pcm { type null } "
                                                "file \""
                                             << capture << "\" format \"raw\" }\n";
    ::setenv("ALSA_CONFIG_PATH", (directory / "asound.conf").c_str(), 1);

    const std::string wav = (directory / "piece.wav").string();
    const double wav_wall = run_player("/proc/self/exe", directory, "wav:" + wav);
    report("wav", nominal, wav_wall, sounding_ms(read_all(wav), 44));
    const double alsa_wall = run_player("/proc/self/exe", directory, "alsa:capture");
    report("alsa", nominal, alsa_wall, sounding_ms(read_all(capture), 0));

    std::filesystem::remove_all(directory);
    return wav_wall < 0 || alsa_wall < 0 ? 1 : 0;
}
