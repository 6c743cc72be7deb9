#include "platform/dos/settings_check.h"

#include "platform/dos/dos_host.h"
#include "platform/pc/printer_device.h"

namespace platform {

void check_settings() {
    dos::drive_map_text(); // maps the drives
    check_printer_setting();
}

} // namespace platform
