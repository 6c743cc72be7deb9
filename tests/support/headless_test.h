// The fixture for tests of code on the emulated PC: each test starts on a freshly
// switched-on machine (blank screen, no keys, the clock at 0) and can read the screen back.
//
//     TEST_F(headless_test, greets) {
//         keys("y\r");
//         run_my_dialog();
//         EXPECT_EQ(screen_text(1, 1, 5), "Hello");
//         EXPECT_EQ(attribute(1, 1), 0x1e);
//     }
#ifndef TESTS_SUPPORT_HEADLESS_TEST_H
#define TESTS_SUPPORT_HEADLESS_TEST_H

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

class headless_test : public ::testing::Test {
  protected:
    void SetUp() override { platform::headless::reset(); }

    static void keys(std::string_view typed) { platform::headless::push_text(typed); }
    static void key(uint16_t bios_code) { platform::headless::push_key(bios_code); }
    static std::string screen_text(int column, int row, int length) {
        return platform::headless::text_at(column, row, length);
    }
    static std::string screen_row(int row) { return platform::headless::row_text(row); }
    static uint8_t glyph(int column, int row) { return platform::headless::char_at(column, row); }
    static uint8_t attribute(int column, int row) {
        return platform::headless::attribute_at(column, row);
    }
    // The cursor in screen coordinates.
    static std::pair<int, int> cursor() {
        return {platform::headless::cursor_column(), platform::headless::cursor_row()};
    }
    // Fills the screen with a pattern of characters and attributes, so that a test can
    // tell which cells an operation wrote.
    static void fill_screen_with_pattern();
    // Whether every cell outside the rectangle still holds the pattern.
    static ::testing::AssertionResult pattern_kept_outside(int left, int top, int right,
                                                           int bottom);
};

#endif
