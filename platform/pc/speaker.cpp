// The PC speaker as the programs use it, and the setting that chooses its device.
#include "platform/pc/speaker.h"

#include "platform/pc/front_end.h"
#include "platform/pc/speaker_device.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// The timer's divisor 1193180 / f no longer fits its 16 bits below 19 Hz.
constexpr uint16_t lowest_tone = 19;

speaker_choice automatic(int tty_fd) {
    std::string ignored;
    if (auto console = open_console_speaker(tty_fd, ignored)) {
        return {std::move(console), {}};
    }
    return {open_alsa_speaker("default", ignored), {}};
}

speaker_choice refused(std::string_view setting, const std::string &why) {
    return {nullptr,
            "TEXTWIN_SOUND=" + std::string(setting) + ": " + why + "; the speaker stayed silent"};
}

speaker_choice chosen(std::string_view setting, std::unique_ptr<speaker_device> device,
                      const std::string &problem) {
    if (!device) {
        return refused(setting, problem);
    }
    return {std::move(device), {}};
}

} // namespace

speaker_choice choose_speaker(const char *setting, int tty_fd) {
    const std::string_view value = setting ? setting : "";
    std::string problem;
    if (value.empty() || value == "auto") {
        return automatic(tty_fd);
    }
    if (value == "off") {
        return {};
    }
    if (value == "console") {
        auto device = open_console_speaker(tty_fd, problem);
        return chosen(value, std::move(device), problem);
    }
    if (value == "alsa" || value.starts_with("alsa:")) {
        const std::string_view name = value.substr(std::min<size_t>(value.size(), 5));
        auto device = open_alsa_speaker(name.empty() ? "default" : std::string(name), problem);
        return chosen(value, std::move(device), problem);
    }
    if (value.starts_with("wav:") && value.size() > 4) {
        auto device = open_wav_speaker(std::string(value.substr(4)), problem);
        return chosen(value, std::move(device), problem);
    }
    return refused(value, "not one of auto, console, alsa, alsa:DEVICE, wav:FILE, off");
}

} // namespace platform

extern "C" {

void speaker_tone(uint16_t hertz) {
    if (hertz >= platform::lowest_tone) {
        platform::active_front_end().sound(hertz);
    }
}

void speaker_off(void) {
    platform::active_front_end().sound(0);
}

} // extern "C"
