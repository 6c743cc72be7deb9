#include "installer/installer_main.h"

#include "platform/dos_testing.h"
#include "platform/headless.h"
#include "tests/support/scratch_drive.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char *swap_names[] = {"WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT"};

// The installer started in C:\ of a scratch drive that holds a small package. There is no
// command interpreter, so "cls" does nothing (and gives -1, which start-up ignores).
class installer_start : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        ::unsetenv("COMSPEC");
        drive_c.write("INSTALL.SYS", "Install script\nQUARVEL 1.4\nA package\n###END\n");
    }
    void TearDown() override {
        platform::testing::fail_allocation(0);
        scratch_drive_test::TearDown();
    }

    bool any_swap_file_left() const {
        for (const char *name : swap_names) {
            if (drive_c.exists(name)) {
                return true;
            }
        }
        return false;
    }
};

struct refused_start {
    const char *name;
    const char *typed;
    const char *message;
};

class refused_starts : public installer_start,
                       public ::testing::WithParamInterface<refused_start> {};

TEST_P(refused_starts, end_with_status_1_and_no_swap_file) {
    const refused_start &c = GetParam();
    platform::headless::push_stdin(c.typed);
    EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), c.message);
    EXPECT_FALSE(any_swap_file_left());
}

INSTANTIATE_TEST_SUITE_P(
    cases, refused_starts,
    ::testing::Values(refused_start{"letter_past_g", "h\n",
                                    "Enter Destination drive: *\n *Ivalid drive !"},
                      refused_start{"digit", "1\n", "Ivalid drive !"},
                      refused_start{"input_ends_first", "  \n\n", "Ivalid drive !"}),
    [](const auto &test) { return test.param.name; });

TEST_F(installer_start, each_failed_buffer_ends_with_not_enough_memory) {
    // The window library takes the first eight blocks, the installer the next six.
    for (int nth = 9; nth <= 14; ++nth) {
        platform::headless::push_stdin("c\n");
        platform::testing::fail_allocation(nth);
        EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), "Not enough memory!")
            << "allocation " << nth;
        EXPECT_FALSE(any_swap_file_left()) << "allocation " << nth;
    }
}

TEST_F(installer_start, a_script_that_cannot_be_opened_for_update_is_not_found) {
    drive_c.make_read_only("INSTALL.SYS");
    platform::headless::push_stdin("c\n");
    EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), "INSTALL.SYS not found!");
    EXPECT_FALSE(any_swap_file_left());
}

TEST_F(installer_start, a_declined_dialog_ends_through_the_normal_shutdown) {
    platform::headless::push_stdin("  \n c\n");
    // A key on the main screen, install, Turbo C, the path as offered, Y, then N.
    keys("x1\r1\r\rY\rN\r");
    EXPECT_EQ(installer_main(), -1) << "the status of the final cls, here without COMSPEC";
    EXPECT_FALSE(any_swap_file_left());
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    EXPECT_EQ(platform::testing::allocations_outstanding(), 0);
    EXPECT_TRUE(platform::headless::cursor_visible()) << "the cursor is switched on at the end";
}

} // namespace
