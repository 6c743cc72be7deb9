// The devices behind the PC speaker, and the setting that chooses one.
//
// Every device gets the speaker's changes stamped with the program's clock (the time the
// program's waits have reached, see program_clock.h), so that a tone lasts exactly as long
// as the waits the program made while it sounded, whatever the device's own speed.
//
//     TEXTWIN_SOUND=auto          the console's speaker where that works, else the sound
//                                 card where ALSA's default device opens, else off (default)
//     TEXTWIN_SOUND=console       the PC speaker of a Linux virtual console
//     TEXTWIN_SOUND=alsa[:DEVICE] a square wave through ALSA ("default" without a name)
//     TEXTWIN_SOUND=wav:FILE      everything played, rendered into a WAV file
//     TEXTWIN_SOUND=off           nothing sounds; the timing stays the same
#ifndef PLATFORM_PC_SPEAKER_DEVICE_H
#define PLATFORM_PC_SPEAKER_DEVICE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class speaker_device {
  public:
    virtual ~speaker_device() = default;
    // From `at_us` on the program's clock (microseconds, never going back) the speaker
    // sounds `hertz`, or nothing for 0. A device closes when it is destroyed, after what it
    // was given has sounded.
    virtual void sound(uint16_t hertz, uint64_t at_us) = 0;
};

struct speaker_choice {
    std::unique_ptr<speaker_device> device; // none: the speaker is off
    std::string problem;                    // why the setting could not be followed
    std::string description;                // the device in words, or the problem
};

// The device that `setting` (the value of TEXTWIN_SOUND; null or empty for auto) names,
// on the program's terminal `tty_fd` (-1 for none).
speaker_choice choose_speaker(const char *setting, int tty_fd);

// Puts `device` behind the speaker instead of the one the setting chooses (null: off).
void set_speaker(std::unique_ptr<speaker_device> device, std::string description);

// At the program's end: the device plays out what it was given and closes.
void end_speaker();

// The single devices; null with `problem` set when they cannot be opened.
std::unique_ptr<speaker_device> open_console_speaker(int tty_fd, std::string &problem);
std::unique_ptr<speaker_device> open_alsa_speaker(const std::string &name, std::string &problem);
std::unique_ptr<speaker_device> open_wav_speaker(const std::string &path, std::string &problem);

// The kernel calls of the console's speaker, so that tests can stand in for a virtual
// console.
class console_tone_port {
  public:
    virtual ~console_tone_port() = default;
    virtual bool is_virtual_console() = 0;
    // KIOCSOUND: the timer divisor of the tone, 0 for silence; false when refused.
    virtual bool set_divisor(unsigned divisor) = 0;
};
std::unique_ptr<speaker_device> open_console_speaker(std::unique_ptr<console_tone_port> port,
                                                     std::string &problem);

// Switches a console speaker off from a signal handler, so that a program ended by a
// signal does not leave it sounding.
void silence_speaker_on_abort() noexcept;

} // namespace platform

#endif
