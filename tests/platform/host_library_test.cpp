// The host libraries of the devices, loaded when a device is first used: one that lacks a
// call asked for counts as missing; a program that
// prints and sounds without libcups or libasound on the machine (each hidden behind an empty
// file in a mount namespace of a child's own) finds the devices gone and says which Debian
// package brings them back; and the built programs do not load them before then.
#include "platform/pc/device_faults.h"
#include "platform/pc/host_library.h"
#include "platform/pc/printer.h"
#include "platform/pc/printer_device.h"
#include "platform/pc/speaker_device.h"
#include "tests/support/private_mount.h"
#include "tests/support/scratch_drive.h"

#include <gtest/gtest.h>

#include <glob.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Declared for its type only: no library defines it.
extern "C" size_t textwin_call_no_library_has(const char *);

namespace {

// A library that has some of the calls asked for and lacks one: the C library, asked for
// strlen, a call it lacks, and strnlen.
#define HALF_THERE_CALLS(CALL) CALL(strlen) CALL(textwin_call_no_library_has) CALL(strnlen)
struct half_there_calls {
    HALF_THERE_CALLS(HOST_LIBRARY_POINTER)
};

TEST(host_library, a_library_that_lacks_a_call_counts_as_missing_and_says_so) {
    platform::take_device_faults();
    const half_there_calls *loaded = platform::load_host_library<half_there_calls>(
        {"libc.so.6", "libc6", "nothing works"},
        [](half_there_calls &calls, auto resolve) { HALF_THERE_CALLS(HOST_LIBRARY_RESOLVE) });
    EXPECT_EQ(loaded, nullptr);
    const std::vector<std::string> told = platform::take_device_faults();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("libc.so.6 cannot be loaded ("), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("textwin_call_no_library_has"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("), so nothing works: install the Debian package libc6"),
              std::string::npos)
        << told[0];
}

// Where the dynamic loader finds the library `soname`, by Debian's multiarch paths.
std::string host_path_of(const std::string &soname) {
    std::string found;
    glob_t matches{};
    for (const char *pattern : {"/usr/lib/*/", "/lib/*/", "/usr/lib/"}) {
        if (found.empty() && ::glob((pattern + soname).c_str(), 0, nullptr, &matches) == 0) {
            found = matches.gl_pathv[0];
        }
        ::globfree(&matches);
    }
    return found;
}

// Hides the library behind an empty file, for this process and its children only.
bool hide(const std::string &soname, std::string &why) {
    const std::string path = host_path_of(soname);
    if (path.empty()) {
        why = soname + " is not installed";
        return false;
    }
    if (::mount("/dev/null", path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = "cannot hide " + path;
        return false;
    }
    return true;
}

class host_library_test : public scratch_drive_test {};

TEST_F(host_library_test, without_libcups_and_libasound_the_printer_is_gone_and_the_speaker_off) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "hiding a library needs root";
    }
    const auto without_the_libraries = [] {
        std::string hidden_why;
        if (!enter_private_mount_namespace(hidden_why) || !hide("libcups.so.2", hidden_why) ||
            !hide("libasound.so.2", hidden_why)) {
            std::fprintf(stderr, "%s\n", hidden_why.c_str());
            std::_Exit(2);
        }
        // A named queue is a printer that has gone; the default one no printer at all.
        const struct {
            const char *setting;
            uint8_t status;
        } printers[] = {{"1=cups:office", PRINTER_IO_ERROR},
                        {"", PRINTER_IO_ERROR | PRINTER_TIME_OUT}};
        for (const auto &printer : printers) {
            if (platform::map_printers(printer.setting) != "" ||
                printer_status(0) != printer.status || printer_print(0, 'x') != printer.status) {
                std::_Exit(3);
            }
        }
        const platform::speaker_choice alsa = platform::choose_speaker("alsa", -1);
        if (alsa.device || !alsa.problem.empty()) {
            std::_Exit(4);
        }
        platform::tell_device_faults();
        std::_Exit(0);
    };
    EXPECT_EXIT(without_the_libraries(), testing::ExitedWithCode(0),
                "^libcups.so.2 cannot be loaded \\(.*\\), so the CUPS printers are gone: install "
                "the Debian package libcups2\n"
                "libasound.so.2 cannot be loaded \\(.*\\), so the speaker is silent: install the "
                "Debian package libasound2\n$");
}

} // namespace
