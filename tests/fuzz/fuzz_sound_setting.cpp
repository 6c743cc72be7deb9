// TEXTWIN_SOUND, as a user may write it, read by the speaker's chooser alone: the devices'
// openers are this target's own, record what they were asked to open and succeed or fail as
// the first byte says, so that nothing is opened or created on the host. The setting names
// exactly one device, and that with the name or path it holds (ALSA's "default" for none);
// off and an opener's success give no complaint; every other setting is refused with a
// complaint that quotes it and, when an opener failed, gives the opener's reason.
#include "platform/pc/front_end.h"
#include "platform/pc/speaker_device.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

class silent_device final : public platform::speaker_device {
  public:
    void sound(uint16_t, uint64_t) override {}
};

struct opening {
    std::string device;
    std::string name;
};
std::vector<opening> openings;
bool openers_succeed = false;
const std::string opener_problem = "the opener's own reason";

std::unique_ptr<platform::speaker_device> opened(std::string device, std::string name,
                                                 std::string &problem) {
    openings.push_back({std::move(device), std::move(name)});
    if (!openers_succeed) {
        problem = opener_problem;
        return nullptr;
    }
    return std::make_unique<silent_device>();
}

} // namespace

namespace platform {

std::unique_ptr<speaker_device> open_console_speaker(int, std::string &problem) {
    return opened("console", "", problem);
}
std::unique_ptr<speaker_device> open_alsa_speaker(const std::string &name, std::string &problem) {
    return opened("alsa", name, problem);
}
std::unique_ptr<speaker_device> open_wav_speaker(const std::string &path, std::string &problem) {
    return opened("wav", path, problem);
}

// The chooser never sounds the speaker.
front_end &active_front_end() {
    std::abort();
}

} // namespace platform

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    openers_succeed = data[0] % 2 == 1;
    const std::string setting(reinterpret_cast<const char *>(data + 1), size - 1);
    if (setting.find('\0') != std::string::npos) {
        return -1; // the environment holds no 0 byte
    }
    openings.clear();
    const platform::speaker_choice choice = platform::choose_speaker(setting.c_str(), -1);
    const std::string_view value = setting;

    std::vector<std::string> expected; // device:name of each opening, in order
    if (value.empty() || value == "auto") {
        expected = {"console:"};
        if (!openers_succeed) {
            expected.push_back("alsa:default");
        }
    } else if (value == "console") {
        expected = {"console:"};
    } else if (value == "alsa" || value == "alsa:") {
        expected = {"alsa:default"};
    } else if (value.starts_with("alsa:")) {
        expected = {"alsa:" + std::string(value.substr(5))};
    } else if (value.starts_with("wav:") && value.size() > 4) {
        expected = {"wav:" + std::string(value.substr(4))};
    }
    require(openings.size() == expected.size(), "another number of devices opened");
    for (size_t k = 0; k < expected.size(); ++k) {
        require(openings[k].device + ":" + openings[k].name == expected[k],
                "another device or name opened");
    }

    const bool automatic = value.empty() || value == "auto";
    const bool taken = value == "off" || automatic || (!expected.empty() && openers_succeed);
    require(choice.problem.empty() == taken, "a setting taken or refused wrongly");
    require((choice.device != nullptr) == (taken && value != "off" && openers_succeed),
            "a device chosen or not against the setting");
    if (!taken) {
        require(choice.problem.starts_with("TEXTWIN_SOUND=" + setting + ": "),
                "the complaint does not quote the setting");
        require(expected.empty() || choice.problem.find(opener_problem) != std::string::npos,
                "the complaint does not give the opener's reason");
    }
    return 0;
}
