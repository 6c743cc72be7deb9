#include "platform/dos/settings_check.h"

#include "platform/dos/dos_host.h"
#include "platform/pc/printer_device.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The project's own interpreter, built and installed beside the programs.
constexpr const char *interpreter_name = "textwin-command";

// As DOS sets COMSPEC at boot: the interpreter built beside the running program, when the
// environment names none.
void default_comspec() {
    if (std::getenv("COMSPEC")) {
        return;
    }
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        return;
    }
    std::string interpreter(program, static_cast<size_t>(length));
    interpreter = interpreter.substr(0, interpreter.rfind('/') + 1) + interpreter_name;
    if (::access(interpreter.c_str(), X_OK) == 0) {
        ::setenv("COMSPEC", interpreter.c_str(), 0);
    }
}

} // namespace

namespace platform {

void check_settings(bool at_start) {
    static bool checked = false;
    dos::drive_map_text(); // maps the drives
    check_printer_setting();
    default_comspec();
    if (at_start && !checked) {
        dos::warn_of_wide_drives();
    }
    checked = true;
}

} // namespace platform
