// The printers behind the BIOS printer numbers.
//
// TEXTWIN_PRINTERS maps printer numbers (1 to 3, as a program names them: 1 is LPT1, BIOS
// printer 0) to host printers, entries separated by ";" (a ";" inside a name written twice):
//
//     TEXTWIN_PRINTERS="1=cups:office;2=/dev/usb/lp0;3=file:/tmp/page.txt"
//
//   cups:QUEUE    a CUPS queue: each job of the program goes to it as one raw job; "cups:"
//                 alone is the server's default destination
//   file:PATH     a host file that the printed bytes are appended to
//   /dev/...      a host character device (a parallel port's /dev/lpN, a USB printer's
//                 /dev/usb/lpN): the bytes are written to it as they come; a path
//                 elsewhere is refused, so that a file is never taken for a device
//
// A printer that takes no byte for `printer_time_out` is stuck: it answers busy without
// waiting, so that the BIOS caller's polls run out (the printer's time-out), until it has
// room again. A CUPS printer whose server gives no answer for as long stays busy for as
// long again (an open job until it ends), and is then asked afresh. Why a printer failed, in the
// host's terms, goes to standard error at the program's end (device_faults.h).
//
// Without the setting printer 1 is the CUPS server's default destination, and the others are
// unmapped.
#ifndef PLATFORM_PC_PRINTER_DEVICE_H
#define PLATFORM_PC_PRINTER_DEVICE_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

constexpr int printer_count = 3;

// The status bytes every host printer reports.
constexpr uint8_t printer_ready = 0x90;  // not busy, selected
constexpr uint8_t printer_failed = 0x08; // I/O error
constexpr uint8_t printer_absent = 0x09; // I/O error and time-out: no printer on the port
constexpr uint8_t printer_paper_out = 0x20;
constexpr uint8_t printer_stuck = 0x00; // busy and not selected: nothing taken

// How long a printer may take to take a byte or to answer a request.
constexpr std::chrono::seconds printer_time_out{10};

class printer_device {
  public:
    virtual ~printer_device() = default;
    virtual uint8_t status() = 0;
    // Takes one character and returns the status after it; the character was taken when the
    // status says the printer is selected.
    virtual uint8_t print(uint8_t ch) = 0;
    // The characters since the last end form one job; returns the status after it (the
    // job is lost when it says the printer is not selected).
    virtual uint8_t end_job() = 0;
};

// Reads TEXTWIN_PRINTERS, once; a setting that cannot be followed ends the program.
void check_printer_setting();

// Puts `device` behind BIOS printer number `printer` (0 to 2); null unmaps it.
void set_printer(int printer, std::shared_ptr<printer_device> device);

// Maps the printers afresh from a setting in the form of TEXTWIN_PRINTERS ("" is the default).
// Returns the complaint about the first bad entry, with nothing changed, or "" when done.
std::string map_printers(std::string_view setting);

// The host printers of the setting.
std::unique_ptr<printer_device> make_cups_printer(std::string queue);
std::unique_ptr<printer_device> make_file_printer(std::string path);
std::unique_ptr<printer_device> make_device_printer(std::string path);

// The BIOS status byte for the status register of a parallel port as the kernel reports it
// (LPGETSTATUS): the printer's error and acknowledge lines are active low there.
uint8_t bios_status_from_port(int port_status);

} // namespace platform

#endif
