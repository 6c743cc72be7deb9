// The PC speaker as the programs use it, and the device behind it.
//
// The device is chosen from TEXTWIN_SOUND when the program first sounds the speaker (or
// asks what it is), so that a program that never does opens no device and writes no file.
// The front end supplies only what the devices need of it: the program's clock, which
// stamps every change, and the terminal, whose console speaker may be the device.
#include "platform/pc/speaker.h"

#include "platform/pc/device_faults.h"
#include "platform/pc/front_end.h"
#include "platform/pc/speaker_device.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// The timer's divisor 1193180 / f no longer fits its 16 bits below 19 Hz.
constexpr uint16_t lowest_tone = 19;

speaker_choice automatic(int tty_fd) {
    std::string ignored;
    if (auto console = open_console_speaker(tty_fd, ignored)) {
        return {std::move(console), {}, "the console's speaker (auto)"};
    }
    if (auto card = open_alsa_speaker("default", ignored)) {
        return {std::move(card), {}, "the ALSA device default (auto)"};
    }
    return {nullptr, {}, "off: no console speaker and no ALSA device (auto)"};
}

speaker_choice refused(std::string_view setting, const std::string &why) {
    std::string problem =
        "TEXTWIN_SOUND=" + std::string(setting) + ": " + why + "; the speaker stayed silent";
    return {nullptr, problem, problem};
}

// A device the setting names; without it, why not (nothing more when the missing library
// has said so itself).
speaker_choice chosen(std::string_view setting, std::unique_ptr<speaker_device> device,
                      const std::string &problem, std::string description) {
    if (device) {
        return {std::move(device), {}, std::move(description)};
    }
    if (problem.empty()) {
        return {nullptr, {}, "off: " + std::string(setting) + " needs a library that is missing"};
    }
    return refused(setting, problem);
}

struct speaker_state {
    bool chosen = false;
    speaker_choice choice;
};

// Never destroyed: the front end ends the speaker from an exit handler, after the statics
// made since its start are gone.
speaker_state &state() {
    static speaker_state &instance = *new speaker_state;
    return instance;
}

speaker_state &chosen_state() {
    speaker_state &speaker = state();
    if (!speaker.chosen) {
        speaker.chosen = true;
        speaker.choice =
            choose_speaker(std::getenv("TEXTWIN_SOUND"), active_front_end().terminal_fd());
        if (!speaker.choice.problem.empty()) {
            report_device_fault(speaker.choice.problem);
        }
    }
    return speaker;
}

void sound(uint16_t hertz) {
    speaker_choice &choice = chosen_state().choice;
    if (choice.device) {
        choice.device->sound(hertz, active_front_end().program_time_us());
    }
}

} // namespace

speaker_choice choose_speaker(const char *setting, int tty_fd) {
    const std::string_view value = setting ? setting : "";
    std::string problem;
    if (value.empty() || value == "auto") {
        return automatic(tty_fd);
    }
    if (value == "off") {
        return {nullptr, {}, "off"};
    }
    if (value == "console") {
        auto device = open_console_speaker(tty_fd, problem);
        return chosen(value, std::move(device), problem, "the console's speaker");
    }
    if (value == "alsa" || value.starts_with("alsa:")) {
        const std::string name(value.size() > 5 ? value.substr(5) : "default");
        auto device = open_alsa_speaker(name, problem);
        return chosen(value, std::move(device), problem, "the ALSA device " + name);
    }
    if (value.starts_with("wav:") && value.size() > 4) {
        const std::string path(value.substr(4));
        auto device = open_wav_speaker(path, problem);
        return chosen(value, std::move(device), problem, "the WAV file " + path);
    }
    return refused(value, "not one of auto, console, alsa, alsa:DEVICE, wav:FILE, off");
}

void set_speaker(std::unique_ptr<speaker_device> device, std::string description) {
    speaker_state &speaker = state();
    speaker.chosen = true;
    speaker.choice = {std::move(device), {}, std::move(description)};
}

void end_speaker() {
    state().choice.device.reset();
}

} // namespace platform

extern "C" {

void speaker_tone(uint16_t hertz) {
    if (hertz >= platform::lowest_tone) {
        platform::sound(hertz);
    }
}

void speaker_off(void) {
    platform::sound(0);
}

const char *speaker_in_use(void) {
    return platform::chosen_state().choice.description.c_str();
}

} // extern "C"
