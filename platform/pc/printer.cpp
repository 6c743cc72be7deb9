// The BIOS printer service over the printers that TEXTWIN_PRINTERS puts behind the printer
// numbers (see printer_device.h).
//
// The setting is read when the program first needs the PC, as the drive map is (see
// settings_check.h), so that a program started with a bad one says so and ends before it
// touches the screen. No printer is contacted then: a CUPS queue is asked for its state
// only when the program first asks for the printer's.
#include "platform/pc/printer.h"
#include "platform/pc/printer_device.h"
#include "platform/pc/settings.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr const char *printers_variable = "TEXTWIN_PRINTERS";

using printer_table = std::array<std::shared_ptr<printer_device>, printer_count>;

printer_table default_printers() {
    printer_table table;
    table[0] = make_cups_printer("");
    return table;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// One printer of the setting ("cups:office", "file:/tmp/page.txt", "/dev/usb/lp0"), or
// null when it names none.
std::unique_ptr<printer_device> printer_named(std::string_view target) {
    if (starts_with(target, "cups:")) {
        return make_cups_printer(std::string(target.substr(5)));
    }
    if (starts_with(target, "file:") && target.size() > 5) {
        return make_file_printer(std::string(target.substr(5)));
    }
    if (starts_with(target, "/dev/")) {
        return make_device_printer(std::string(target));
    }
    return nullptr;
}

// Reads the setting into `table`, which holds the default printers when the setting is
// empty; returns the complaint about the first bad entry.
std::string parse_printers(std::string_view setting, printer_table &table) {
    table = setting.empty() ? default_printers() : printer_table{};
    while (!setting.empty()) {
        const std::string entry = next_entry(setting);
        if (entry.empty()) {
            continue;
        }
        const bool numbered = entry.size() >= 3 && entry[0] >= '1' &&
                              entry[0] < '1' + printer_count && entry[1] == '=';
        std::unique_ptr<printer_device> device =
            numbered ? printer_named(std::string_view(entry).substr(2)) : nullptr;
        if (!device) {
            return "\"" + entry +
                   "\" is not of the form N=cups:QUEUE, N=file:PATH or N=/dev/DEVICE, N from 1 "
                   "to " +
                   std::to_string(printer_count);
        }
        table[static_cast<size_t>(entry[0] - '1')] = std::move(device);
    }
    return {};
}

struct printer_state {
    printer_table table;
    std::string start_error;
};

printer_state state_from_environment() {
    printer_state state;
    const char *setting = std::getenv(printers_variable);
    const std::string complaint = parse_printers(setting ? setting : "", state.table);
    if (!complaint.empty()) {
        state.start_error = std::string(printers_variable) + ": " + complaint;
    }
    return state;
}

printer_state &state() {
    static printer_state instance = [] {
        printer_state read = state_from_environment();
        end_if_unable_to_start(read.start_error);
        return read;
    }();
    return instance;
}

printer_device *printer_at(int16_t printer) {
    if (printer < 0 || printer >= printer_count) {
        return nullptr;
    }
    return state().table[static_cast<size_t>(printer)].get();
}

} // namespace

void check_printer_setting() {
    state();
}

void set_printer(int printer, std::shared_ptr<printer_device> device) {
    if (printer >= 0 && printer < printer_count) {
        state().table[static_cast<size_t>(printer)] = std::move(device);
    }
}

std::string map_printers(std::string_view setting) {
    printer_table table;
    std::string complaint = parse_printers(setting, table);
    if (complaint.empty()) {
        printer_end_jobs();
        state().table = std::move(table);
    }
    return complaint;
}

uint8_t bios_status_from_port(int port_status) {
    constexpr int active_low_lines = PRINTER_IO_ERROR | PRINTER_ACKNOWLEDGE;
    constexpr int status_lines = 0xf8;
    return static_cast<uint8_t>((port_status ^ active_low_lines) & status_lines);
}

} // namespace platform

extern "C" {

uint8_t printer_status(int16_t printer) {
    platform::printer_device *device = platform::printer_at(printer);
    return device ? device->status() : platform::printer_absent;
}

uint8_t printer_print(int16_t printer, uint8_t ch) {
    platform::printer_device *device = platform::printer_at(printer);
    return device ? device->print(ch) : platform::printer_absent;
}

uint8_t printer_end_job(int16_t printer) {
    platform::printer_device *device = platform::printer_at(printer);
    return device ? device->end_job() : platform::printer_absent;
}

void printer_end_jobs(void) {
    for (int16_t printer = 0; printer < platform::printer_count; ++printer) {
        printer_end_job(printer);
    }
}

} // extern "C"
