// The PC speaker of a Linux virtual console: the console's tone call (KIOCSOUND) takes the
// divisor of the timer's 1193180 Hz, as the BIOS program set it on channel 2. The kernel
// lets the console's owner make the call.
#include "platform/pc/speaker_device.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <csignal>

namespace platform {

namespace {

constexpr unsigned timer_hertz = 1193180;

// The console whose speaker may sound, for the signal handlers.
volatile sig_atomic_t sounding_console = -1;

class virtual_console_tone final : public console_tone_port {
  public:
    explicit virtual_console_tone(int tty_fd) : fd_(tty_fd) {}

    // Only a virtual console has a keyboard type; a pseudo-terminal refuses the question.
    bool is_virtual_console() override {
        char keyboard_type = 0;
        return fd_ >= 0 && ::ioctl(fd_, KDGKBTYPE, &keyboard_type) == 0;
    }

    bool set_divisor(unsigned divisor) override {
        sounding_console = fd_;
        return ::ioctl(fd_, KIOCSOUND, static_cast<unsigned long>(divisor)) == 0;
    }

  private:
    int fd_;
};

class console_speaker final : public speaker_device {
  public:
    explicit console_speaker(std::unique_ptr<console_tone_port> port) : port_(std::move(port)) {}
    ~console_speaker() override { port_->set_divisor(0); }

    // The console sounds at once; the program's clock is the console's clock.
    void sound(uint16_t hertz, uint64_t /*at_us*/) override {
        port_->set_divisor(hertz == 0 ? 0 : timer_hertz / hertz);
    }

  private:
    std::unique_ptr<console_tone_port> port_;
};

} // namespace

std::unique_ptr<speaker_device> open_console_speaker(std::unique_ptr<console_tone_port> port,
                                                     std::string &problem) {
    if (!port->is_virtual_console()) {
        problem = "the terminal is no Linux virtual console";
        return nullptr;
    }
    if (!port->set_divisor(0)) {
        problem = "the console refuses its tone call";
        return nullptr;
    }
    return std::make_unique<console_speaker>(std::move(port));
}

std::unique_ptr<speaker_device> open_console_speaker(int tty_fd, std::string &problem) {
    return open_console_speaker(std::make_unique<virtual_console_tone>(tty_fd), problem);
}

void silence_speaker_on_abort() noexcept {
    if (sounding_console >= 0) {
        ::ioctl(sounding_console, KIOCSOUND, 0UL);
    }
}

} // namespace platform
