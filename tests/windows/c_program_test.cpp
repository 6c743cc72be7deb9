/*
 * Calls a function compiled as C and checks, on the headless screen, its text and window shadow,
 * lending `screen_work` a temporary buffer meanwhile.
 */
#include "tests/support/headless_test.h"
#include "windows/window_core.h"

#include <array>

extern "C" int draw_from_c(void);

namespace {

class c_program : public headless_test {};

TEST_F(c_program, draws_through_the_c_headers) {
    std::array<uint8_t, SLOT_RECORD_SIZE> work{};
    screen_work = work.data();
    draw_from_c();
    screen_work = nullptr;
    EXPECT_EQ(screen_text(3, 3, 6), "from C");
    EXPECT_EQ(attribute(31, 5), 0x08) << "its shadow";
}

} // namespace
