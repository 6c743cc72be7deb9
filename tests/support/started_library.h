// The fixture for tests of the window library and what builds on it: a scratch drive C:,
// current at C:\, and the library started there as the installer starts it (WIN.DAT slots
// 0 to 2, MENUTEMP.DAT slots 0 and 1, SCREEN.DAT slots 0 and 1, all in C:\), with the
// window state of a program that has just started. Tests read and write the host files
// directly, as another program would.
#ifndef TESTS_SUPPORT_STARTED_LIBRARY_H
#define TESTS_SUPPORT_STARTED_LIBRARY_H

#include "platform/pc/console.h"
#include "tests/support/scratch_drive.h"
#include "windows/window_core.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class started_library_test : public scratch_drive_test {
  public:
    using bytes = std::vector<uint8_t>;
    using image = std::array<uint8_t, SCREEN_IMAGE_SIZE>;

    static image screen() {
        image shown{};
        con_copy_out(1, 1, CON_COLUMNS, CON_ROWS, shown.data());
        return shown;
    }
    static con_text_info text_info() {
        con_text_info info{};
        con_get_text_info(&info);
        return info;
    }

  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        active_pair = {};
        snapshot_pair = {};
        current_slot = 0;
        init_window(2, 2, 1, "C", 1);
    }
    void TearDown() override {
        end_window();
        scratch_drive_test::TearDown();
    }

    // Host files in the root of drive C:, by their host names ("WIN.DAT").
    std::string host(const std::string &name) const { return drive_c.host(name); }
    bool exists(const std::string &name) const { return drive_c.exists(name); }
    bytes read_host(const std::string &name) const {
        const std::string content = drive_c.read(name);
        return bytes(content.begin(), content.end());
    }
    bytes read_host(const std::string &name, size_t offset, size_t length) const {
        const bytes all = read_host(name);
        const size_t first = std::min(offset, all.size());
        const size_t last = std::min(offset + length, all.size());
        return bytes(all.begin() + static_cast<std::ptrdiff_t>(first),
                     all.begin() + static_cast<std::ptrdiff_t>(last));
    }
    void write_host(const std::string &name, const bytes &content) const {
        drive_c.write(name, std::string(content.begin(), content.end()));
    }
    // Overwrites part of an existing host file.
    void patch_host(const std::string &name, size_t offset, const bytes &content) const {
        std::fstream file(host(name), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(reinterpret_cast<const char *>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(file.good()) << "cannot patch " << name;
    }
};

#endif
