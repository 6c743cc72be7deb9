// The settings of the drives and the printers, as a user may write them into the
// environment. The first byte chooses the setting, the rest is its value.
//
// TEXTWIN_DRIVES (through the map the platform reads at start): a map that is taken goes
// back into the environment in a form that maps the same drives when read again; one that
// is refused leaves the environment as it was. The scratch directory is the current one,
// with directories whose names hold ";" and "=", so that relative directories are found.
//
// TEXTWIN_PRINTERS: taken exactly when each entry, its ";;" made single, is N=cups:QUEUE,
// N=file:PATH or N=/dev/DEVICE with N from 1 to 3; a refusal quotes the entry it refuses. No
// printer is contacted.
#include "platform/dos/dos_testing.h"
#include "platform/pc/printer_device.h"
#include "tests/fuzz/fuzz_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;

// The entries of a setting: split at each single ";", a doubled one kept as one ";".
std::vector<std::string> entries(std::string_view setting) {
    std::vector<std::string> found(1);
    for (size_t at = 0; at < setting.size(); ++at) {
        if (setting[at] != ';') {
            found.back() += setting[at];
        } else if (at + 1 < setting.size() && setting[at + 1] == ';') {
            found.back() += ';';
            ++at;
        } else {
            found.emplace_back();
        }
    }
    return found;
}

bool printer_entry(const std::string &entry) {
    if (entry.size() < 3 || entry[0] < '1' || entry[0] > '3' || entry[1] != '=') {
        return false;
    }
    const std::string_view target = std::string_view(entry).substr(2);
    return target.starts_with("cups:") || (target.starts_with("file:") && target.size() > 5) ||
           target.starts_with("/dev/");
}

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

void check_drives(const std::string &setting) {
    static const bool ready = [] {
        fuzz::start_pc();
        for (const char *name : {"SUB", "A;B", "X=Y", "SUB/DEEP"}) {
            fuzz::make_directory(name);
        }
        return ::chdir(fuzz::scratch_root().c_str()) == 0;
    }();
    require(ready, "cannot enter the scratch directory");
    const std::string before = environment("TEXTWIN_DRIVES");
    if (!platform::testing::map_drives(setting)) {
        require(environment("TEXTWIN_DRIVES") == before, "a refused map changed the environment");
        return;
    }
    const std::string published = environment("TEXTWIN_DRIVES");
    require(platform::testing::map_drives(published), "the published map is refused");
    require(environment("TEXTWIN_DRIVES") == published, "the published map maps other drives");
}

void check_printers(const std::string &setting) {
    bool valid = true;
    std::string first_bad;
    for (const std::string &entry : entries(setting)) {
        if (!entry.empty() && !printer_entry(entry)) {
            valid = false;
            first_bad = entry;
            break;
        }
    }
    const std::string complaint = platform::map_printers(setting);
    require(complaint.empty() == valid, "a printer setting taken or refused wrongly");
    require(valid || complaint.starts_with("\"" + first_bad + "\" is not of the form"),
            "the refusal does not quote the first bad entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string setting(reinterpret_cast<const char *>(data + 1), size - 1);
    if (setting.find('\0') != std::string::npos) {
        return -1; // the environment holds no 0 byte
    }
    if (data[0] % 2 == 0) {
        check_drives(setting);
    } else {
        check_printers(setting);
    }
    return 0;
}
