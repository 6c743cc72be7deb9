// The speaker rendered into a WAV file (mono, 16-bit, 44100 Hz) against the program's
// clock: the file starts at the first change of the speaker, every tone lasts exactly as
// long on the program's clock as it sounded, and the silence between tones is silence.
// The header is brought up to date after every change, so that the file is whole
// whenever the program stops. Only a regular file (or a new one) is written: a FIFO or a
// device would make the program wait for a reader, or write where no file is. A write that
// fails (a full disk, the file-size limit) ends the file at the last whole write, the header
// saying so, and is told on standard error at the end.
#include "platform/pc/device_faults.h"
#include "platform/pc/speaker_device.h"
#include "platform/pc/square_wave.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t header_size = 44;
constexpr uint64_t bytes_per_sample = 2;
// The RIFF sizes are 32-bit: the file stops growing before they overflow.
constexpr uint64_t most_data_bytes = 0xffffffffu - (header_size - 8);

void put16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t *at, uint32_t value) {
    put16(at, static_cast<uint16_t>(value));
    put16(at + 2, static_cast<uint16_t>(value >> 16));
}

std::array<uint8_t, header_size> wav_header(uint32_t data_bytes) {
    std::array<uint8_t, header_size> header{};
    uint8_t *at = header.data();
    std::memcpy(at, "RIFF", 4);
    put32(at + 4, static_cast<uint32_t>(header_size - 8 + data_bytes));
    std::memcpy(at + 8, "WAVEfmt ", 8);
    put32(at + 16, 16);                                      // size of the format chunk
    put16(at + 20, 1);                                       // PCM
    put16(at + 22, 1);                                       // mono
    put32(at + 24, sample_rate);                             // samples a second
    put32(at + 28, sample_rate * bytes_per_sample);          // bytes a second
    put16(at + 32, static_cast<uint16_t>(bytes_per_sample)); // bytes a frame
    put16(at + 34, 16);                                      // bits a sample
    std::memcpy(at + 36, "data", 4);
    put32(at + 40, data_bytes);
    return header;
}

bool write_at(int fd, const uint8_t *bytes, size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, bytes, count, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

class wav_speaker final : public speaker_device {
  public:
    wav_speaker(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~wav_speaker() override { ::close(fd_); }

    bool write_header() {
        const auto header = wav_header(static_cast<uint32_t>(data_bytes_));
        return write_at(fd_, header.data(), header.size(), 0);
    }

    void sound(uint16_t hertz, uint64_t at_us) override {
        if (!started_) {
            origin_us_ = at_us;
            started_ = true;
        }
        render_until(sample_at(at_us > origin_us_ ? at_us - origin_us_ : 0));
        wave_.set(hertz);
        write_header();
    }

  private:
    // Writes the wave as it stands up to sample `end`. A write that fails (a full disk)
    // ends the file where the last whole write ended.
    void render_until(uint64_t end) {
        std::array<int16_t, 4096> samples;
        std::array<uint8_t, 2 * samples.size()> bytes;
        while (!failed_ && rendered_ < end) {
            const uint64_t room = (most_data_bytes - data_bytes_) / bytes_per_sample;
            const size_t count =
                static_cast<size_t>(std::min<uint64_t>({end - rendered_, samples.size(), room}));
            if (count == 0) {
                fail("the file is full at 4 GiB");
                break;
            }
            wave_.fill({samples.data(), count});
            for (size_t i = 0; i < count; ++i) {
                put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
            }
            if (!write_at(fd_, bytes.data(), 2 * count,
                          static_cast<off_t>(header_size + data_bytes_))) {
                fail(std::strerror(errno));
                break;
            }
            rendered_ += count;
            data_bytes_ += 2 * count;
        }
    }

    // The file ends with the last whole write, and the rest of the piece is not written.
    void fail(const std::string &why) {
        failed_ = true;
        [[maybe_unused]] const int cut =
            ::ftruncate(fd_, static_cast<off_t>(header_size + data_bytes_));
        report_device_fault("TEXTWIN_SOUND=wav:" + path_ + ": cannot write " + path_ + " (" + why +
                            "); the file holds the first " + seconds_written() +
                            " s of the sound, the rest is lost");
    }

    std::string seconds_written() const {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f",
                      static_cast<double>(rendered_) / static_cast<double>(sample_rate));
        return text;
    }

    int fd_;
    std::string path_;
    bool started_ = false;
    bool failed_ = false;
    uint64_t origin_us_ = 0;
    uint64_t rendered_ = 0;
    uint64_t data_bytes_ = 0;
    square_wave wave_;
};

} // namespace

// Opens without waiting for a reader and without emptying the file yet, so that a FIFO or a
// device is neither waited for nor written.
std::unique_ptr<speaker_device> open_wav_speaker(const std::string &path, std::string &problem) {
    const auto refuse = [&](const char *why) {
        problem = "cannot write " + path + " (" + why + ")";
        return nullptr;
    };
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return refuse(errno == ENXIO ? "not a regular file" : std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    auto device = std::make_unique<wav_speaker>(fd, path);
    if (::ftruncate(fd, 0) != 0 || !device->write_header()) {
        return refuse(std::strerror(errno));
    }
    return device;
}

} // namespace platform
