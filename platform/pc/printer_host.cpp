// Printers that are host files: a character device (a parallel port's /dev/lpN, a USB
// printer's /dev/usb/lpN) or an ordinary file that the printed bytes are appended to.
//
// The printer is opened at the first status read or character of a job and closed at its
// end, so that between jobs the device is free and the file complete. Every byte is written
// as it comes, so a failing write (a printer gone, a full disk) is reported by the very
// character that met it.
#include "platform/pc/printer_device.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/lp.h>
#include <unistd.h>

namespace platform {

namespace {

enum class host_kind { file, device };

class host_printer final : public printer_device {
  public:
    host_printer(std::string path, host_kind kind) : path_(std::move(path)), kind_(kind) {}
    ~host_printer() override { end_job(); }

    uint8_t status() override {
        if (!open_printer()) {
            return printer_failed;
        }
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
        ssize_t written = 0;
        do {
            written = ::write(fd_, &ch, 1);
        } while (written < 0 && errno == EINTR);
        return written == 1 ? printer_ready : printer_failed;
    }

    void end_job() override {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    // The open does not wait (for a reader of a pipe, for a printer that is off line), the
    // writes do, as a printer takes its bytes. A device must be a character device, so that a
    // mistyped name never overwrites a file.
    bool open_printer() {
        if (fd_ >= 0) {
            return true;
        }
        const int flags = kind_ == host_kind::file ? O_WRONLY | O_APPEND | O_CREAT : O_WRONLY;
        fd_ = ::open(path_.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) {
            return false;
        }
        struct stat info {};
        const bool usable = ::fstat(fd_, &info) == 0 &&
                            (kind_ == host_kind::file || S_ISCHR(info.st_mode)) &&
                            ::fcntl(fd_, F_SETFL, flags & O_APPEND) == 0;
        if (!usable) {
            end_job();
        }
        return usable;
    }

    std::string path_;
    host_kind kind_;
    int fd_ = -1;
};

} // namespace

std::unique_ptr<printer_device> make_file_printer(std::string path) {
    return std::make_unique<host_printer>(std::move(path), host_kind::file);
}

std::unique_ptr<printer_device> make_device_printer(std::string path) {
    return std::make_unique<host_printer>(std::move(path), host_kind::device);
}

} // namespace platform
