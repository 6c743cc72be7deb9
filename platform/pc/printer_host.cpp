// Printers that are host files: a character device (a parallel port's /dev/lpN, a USB
// printer's /dev/usb/lpN) or a file that the printed bytes are appended to (an ordinary
// file, or a FIFO that another program reads).
//
// The printer is opened at the first status read or character of a job and closed at its
// end, so that between jobs the device is free and the file complete. Every byte is written
// as it comes, so a failing write (a printer gone, a full disk, a reader of the FIFO gone)
// is reported by the very character that met it, as an I/O error and never as a signal.
// A printer that takes no byte for the printer's time-out is stuck: from then on it is asked
// again without waiting (at most once a millisecond, so that a caller's polls run out at
// once), and the first time it has room it takes the character and is ready again.
#include "platform/pc/device_faults.h"
#include "platform/pc/printer_device.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

enum class host_kind { file, device };

// Writes one byte with SIGPIPE held back, so that a pipe without a reader fails the write
// with EPIPE instead of ending the program; a SIGPIPE that the write raised is taken away,
// one that was pending before stays.
ssize_t write_without_sigpipe(int fd, uint8_t ch) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written = 0;
    do {
        written = ::write(fd, &ch, 1);
    } while (written < 0 && errno == EINTR);
    const int write_error = errno;
    if (written < 0 && write_error == EPIPE && !was_pending) {
        const timespec at_once{};
        while (sigtimedwait(&pipe_signal, nullptr, &at_once) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = write_error;
    return written;
}

// Waits until `fd` may take a byte or `deadline` passes: in short steps, because a device
// without a poll of its own (the parallel port's) reports room it does not have.
bool wait_for_room(int fd, std::chrono::steady_clock::time_point deadline) {
    constexpr int step_ms = 10;
    pollfd watched{fd, POLLOUT, 0};
    if (std::chrono::steady_clock::now() >= deadline) {
        return false;
    }
    ::poll(&watched, 1, step_ms);
    return true;
}

// How often a stuck printer is asked again whether it has room.
constexpr auto stuck_probe_interval = std::chrono::milliseconds(1);

class host_printer final : public printer_device {
  public:
    host_printer(std::string path, host_kind kind) : path_(std::move(path)), kind_(kind) {}
    ~host_printer() override { end_job(); }

    uint8_t status() override {
        if (!open_printer()) {
            return printer_failed;
        }
        if (stuck_ && !has_room_now()) {
            return printer_stuck;
        }
        stuck_ = false;
        int port_status = 0;
        if (kind_ == host_kind::device && ::ioctl(fd_, LPGETSTATUS, &port_status) == 0) {
            return bios_status_from_port(port_status);
        }
        return printer_ready;
    }

    uint8_t print(uint8_t ch) override {
        if (!open_printer()) {
            return printer_failed;
        }
        if (stuck_ && !probe_due()) {
            return printer_stuck;
        }
        // A stuck printer gets one try, a ready one the whole time-out.
        const auto deadline = std::chrono::steady_clock::now() +
                              (stuck_ ? std::chrono::seconds(0) : printer_time_out);
        for (;;) {
            if (write_without_sigpipe(fd_, ch) == 1) {
                stuck_ = false;
                return printer_ready;
            }
            if (errno != EAGAIN) {
                return failed("cannot write " + path_);
            }
            if (!wait_for_room(fd_, deadline)) {
                if (!std::exchange(stuck_, true)) {
                    report_device_fault(name() + ": " + path_ + " took no byte for " +
                                        std::to_string(printer_time_out.count()) + " seconds");
                }
                return printer_stuck;
            }
        }
    }

    uint8_t end_job() override {
        const uint8_t after = stuck_ ? printer_stuck : printer_ready;
        stuck_ = false;
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return after;
    }

  private:
    // Whether a stuck printer is due to be asked again.
    bool probe_due() {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_probe_) {
            return false;
        }
        next_probe_ = now + stuck_probe_interval;
        return true;
    }

    bool has_room_now() {
        pollfd watched{fd_, POLLOUT, 0};
        return probe_due() && ::poll(&watched, 1, 0) == 1 && watched.revents == POLLOUT;
    }

    std::string name() const {
        return "The printer " + std::string(kind_ == host_kind::file ? "file:" : "") + path_;
    }

    // Reports the host's reason for the failure `what` and answers with an I/O error.
    uint8_t failed(const std::string &what) {
        report_device_fault(name() + ": " + what + " (" + std::strerror(errno) + ")");
        return printer_failed;
    }

    // Neither the open nor a write waits (for a reader of a FIFO, for a printer that is off
    // line): a write that finds no room waits for it up to the printer's time-out. A device
    // must be a character device, so that a mistyped name never overwrites a file.
    bool open_printer() {
        if (fd_ >= 0) {
            return true;
        }
        const int flags = kind_ == host_kind::file ? O_WRONLY | O_APPEND | O_CREAT : O_WRONLY;
        fd_ = ::open(path_.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) {
            failed("cannot open " + path_);
            return false;
        }
        struct stat info {};
        if (::fstat(fd_, &info) != 0) {
            failed("cannot open " + path_);
        } else if (kind_ == host_kind::device && !S_ISCHR(info.st_mode)) {
            errno = ENODEV;
            failed(path_ + " is no character device");
        } else if (kind_ == host_kind::file && S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            failed("cannot write " + path_);
        } else {
            return true;
        }
        end_job();
        return false;
    }

    std::string path_;
    host_kind kind_;
    int fd_ = -1;
    bool stuck_ = false; // the last character found no room for the printer's time-out
    std::chrono::steady_clock::time_point next_probe_{};
};

} // namespace

std::unique_ptr<printer_device> make_file_printer(std::string path) {
    return std::make_unique<host_printer>(std::move(path), host_kind::file);
}

std::unique_ptr<printer_device> make_device_printer(std::string path) {
    return std::make_unique<host_printer>(std::move(path), host_kind::device);
}

} // namespace platform
