// Null pointers, and calls before `init_window`, for the public functions of the library that
// take a pointer or need the library's buffers: each is refused with its documented result
// and touches nothing: not the screen, not the drive, not the page, not the swap paths.
#include "fields/field_editor.h"
#include "fields/line_editor.h"
#include "fields/numeric_fields.h"
#include "platform/dos/dos.h"
#include "tests/support/started_library.h"
#include "utilities/file_utilities.h"
#include "utilities/print_page.h"
#include "utilities/sound.h"
#include "utilities/text_viewer.h"
#include "windows/screen_files.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr int16_t no_result = 0; // what the table says for a function that returns nothing

// One row of a table: a call with its arguments already bound, and the value it must return. The
// name becomes part of the test's name, so within a table it must be unique and hold only letters,
// digits and underscores.
struct refused_call {
    const char *name;
    std::function<int16_t()> call;
    int16_t result;
};

// The rows' lambdas capture nothing, so the buffers they pass have to live at namespace scope.
// They outlast each test, which is why the tests refill user_buffer before using it.
std::array<char, PAGE_SIZE> user_buffer;
// Four slots of 13 bytes, matching the count of 4 in the find_file rows: an 8.3 name takes up to
// 12 characters and its terminator.
std::array<char, 13 * 4> names;
char swap_path[255] = "C:\\OTHER.DAT";

// Lets functions that return nothing share the table. Their result check passes by construction,
// so for these rows the comparisons of screen, drive, page and paths are the real test.
int16_t nothing_returned(const std::function<void()> &call) {
    call();
    return no_result;
}

// Where a function takes several pointers, each row makes one of them null and the suffix of its
// name tells which. For read_file, write_file and copy_block a null buffer expects
// DOS_INVALID_FUNCTION and a null file name DOS_PATH_NOT_FOUND, so swapping the two checks in the
// library would show here.
const refused_call null_pointers[] = {
    {"view_file", [] { return view_file(nullptr, 1); }, DOS_PATH_NOT_FOUND},
    {"play_music_file", [] { return play_music_file(0, nullptr); }, DOS_PATH_NOT_FOUND},
    {"page_print_at", [] { return page_print_at(1, 1, nullptr); }, PAGE_REFUSED},
    {"read_page", [] { return read_page(0, nullptr); }, DOS_PATH_NOT_FOUND},
    {"write_page", [] { return write_page(0, nullptr); }, DOS_PATH_NOT_FOUND},
    {"get_page", [] { return nothing_returned([] { get_page(nullptr); }); }, no_result},
    {"put_page", [] { return nothing_returned([] { put_page(nullptr); }); }, no_result},
    {"ensure_file", [] { return ensure_file(nullptr); }, DOS_PATH_NOT_FOUND},
    {"copy_file_from", [] { return copy_file(nullptr, "Y.TXT"); }, DOS_PATH_NOT_FOUND},
    {"copy_file_to", [] { return copy_file("X.TXT", nullptr); }, DOS_PATH_NOT_FOUND},
    {"find_file_names", [] { return find_file(nullptr, 4, "*.*"); }, 1},
    {"find_file_pattern", [] { return find_file(names.data(), 4, nullptr); }, 1},
    {"read_file_buffer", [] { return read_file(nullptr, "X.TXT", 10, 0); }, DOS_INVALID_FUNCTION},
    {"read_file_name", [] { return read_file(user_buffer.data(), nullptr, 10, 0); },
     DOS_PATH_NOT_FOUND},
    {"write_file_buffer", [] { return write_file(nullptr, "X.TXT", 10, 0); }, DOS_INVALID_FUNCTION},
    {"write_file_name", [] { return write_file(user_buffer.data(), nullptr, 10, 0); },
     DOS_PATH_NOT_FOUND},
    {"copy_block_buffer", [] { return copy_block(nullptr, "X.TXT", 0, "X.TXT", 10, 10); },
     DOS_INVALID_FUNCTION},
    {"copy_block_from", [] { return copy_block(user_buffer.data(), nullptr, 0, "X.TXT", 0, 10); },
     DOS_PATH_NOT_FOUND},
    {"copy_block_to", [] { return copy_block(user_buffer.data(), "X.TXT", 0, nullptr, 0, 10); },
     DOS_PATH_NOT_FOUND},
    {"show_screen_file", [] { return show_screen_file(0, nullptr); }, DOS_PATH_NOT_FOUND},
    {"show_text_record", [] { return show_text_record(0, nullptr); }, DOS_PATH_NOT_FOUND},
    {"load_menu_file", [] { return load_menu_file(nullptr); }, DOS_PATH_NOT_FOUND},
    {"load_window_file", [] { return load_window_file(nullptr); }, DOS_PATH_NOT_FOUND},
    {"print_at", [] { return print_at(1, 1, nullptr); }, 1},
    {"swap_path_exchange", [] { return nothing_returned([] { swap_path_exchange(nullptr, 0); }); },
     no_result},
    {"edit_field", [] { return edit_field(nullptr, "XX", 1, 1, ""); }, FIELD_REFUSED},
    {"edit_line", [] { return edit_line(nullptr, "__", "XX", 1, 1, 0, 0); }, FIELD_REFUSED},
    {"edit_int", [] { return edit_int(nullptr, 3, 1, 1); }, FIELD_REFUSED},
    {"edit_long", [] { return edit_long(nullptr, 3, 1, 1); }, FIELD_REFUSED},
    {"edit_date", [] { return edit_date(nullptr, 1, 1); }, FIELD_REFUSED},
};

// Before `init_window` the library has no buffers: what needs them is refused.
const refused_call before_the_library[] = {
    {"view_file", [] { return view_file("X.TXT", 1); }, VIEW_NOT_STARTED},
    {"page_print_at", [] { return page_print_at(1, 1, "x"); }, PAGE_REFUSED},
    {"page_box", [] { return page_box(1, 1, 5, 5, 1, 0); }, PAGE_REFUSED},
    {"page_put_char", [] { return page_put_char(1, 1, 'x'); }, PAGE_REFUSED},
    {"page_hline", [] { return page_hline('<', '-', '>', 1, 9, 1); }, PAGE_REFUSED},
    {"page_vline", [] { return page_vline('^', '|', 'v', 1, 1, 9); }, PAGE_REFUSED},
    {"print_page", [] { return print_page(); }, PAGE_REFUSED},
    {"read_page", [] { return read_page(0, "X.TXT"); }, PAGE_REFUSED},
    {"write_page", [] { return write_page(0, "X.TXT"); }, PAGE_REFUSED},
    {"get_page", [] { return nothing_returned([] { get_page(user_buffer.data()); }); }, no_result},
    {"put_page", [] { return nothing_returned([] { put_page(user_buffer.data()); }); }, no_result},
    {"clear_page", [] { return clear_page(); }, 1},
    {"copy_file", [] { return copy_file("X.TXT", "Y.TXT"); }, DOS_INVALID_FUNCTION},
    {"load_menu_file", [] { return load_menu_file("X.TXT"); }, DOS_INVALID_FUNCTION},
    {"load_window_file", [] { return load_window_file("X.TXT"); }, DOS_INVALID_FUNCTION},
    {"show_screen_file", [] { return show_screen_file(0, "X.TXT"); }, DOS_INVALID_FUNCTION},
    {"show_text_record", [] { return show_text_record(0, "X.TXT"); }, DOS_INVALID_FUNCTION},
    {"print_at", [] { return print_at(1, 1, "x"); }, 1},
    {"swap_path_exchange",
     [] { return nothing_returned([] { swap_path_exchange(swap_path, 0); }); }, no_result},
};

// GoogleTest finds this overload through the argument's namespace and prints a failing parameter
// as its name instead of as raw bytes.
void PrintTo(const refused_call &call, std::ostream *out) {
    *out << call.name;
}

// Every entry on the drive with what it holds.
std::string drive_picture(const std::string &root) {
    std::string picture;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        // Records path and size, with 0 for anything but a regular file. X.TXT with 100 bytes
        // yields its path and "100"; an overwrite of equal length would leave the picture
        // unchanged, so the null pointer test also reads X.TXT back.
        picture += entry.path().string() + " " +
                   std::to_string(entry.is_regular_file() ? entry.file_size() : 0) + "\n";
    }
    return picture;
}

// Runs on a started library, so the null argument is the only reason left for a refusal.
class null_pointer_test : public started_library_test,
                          public ::testing::WithParamInterface<refused_call> {};

TEST_P(null_pointer_test, is_refused_with_nothing_touched) {
    drive_c.write("X.TXT", std::string(100, 'x'));
    user_buffer.fill('u');
    // Leaves the page in a known state: blank, with a single 'p' in the first cell, which the
    // check after the call looks for.
    clear_page();
    page_put_char(1, 1, 'p');
    // win_path is an array of the library's own, so its bytes are copied now; keeping a pointer
    // would compare it with itself.
    std::array<char, 255> win_path_before{};
    std::copy_n(win_path, win_path_before.size(), win_path_before.begin());
    fill_screen_with_pattern();
    const auto screen_before = screen();
    // Taken after all preparation, so X.TXT and the files made when the library started appear in
    // both pictures and only the call can add a difference.
    const std::string drive_before = drive_picture(drive_c.path());

    EXPECT_EQ(GetParam().call(), GetParam().result);

    EXPECT_EQ(screen(), screen_before) << "the screen";
    EXPECT_EQ(drive_picture(drive_c.path()), drive_before) << "the drive";
    EXPECT_EQ(drive_c.read("X.TXT"), std::string(100, 'x'));
    // The first byte is the 'p' put there above and the second the blank left by clear_page.
    EXPECT_EQ(std::string(page_buffer, 2), "p ") << "the page";
    EXPECT_TRUE(std::equal(win_path_before.begin(), win_path_before.end(), win_path));
}

INSTANTIATE_TEST_SUITE_P(calls, null_pointer_test, ::testing::ValuesIn(null_pointers),
                         [](const auto &instance) { return std::string(instance.param.name); });

// Built on the scratch drive fixture alone: C: is mapped, but init_window is not called. The rows
// pass usable pointers, so the missing buffers are what must cause the refusal.
class before_the_library_test : public scratch_drive_test,
                                public ::testing::WithParamInterface<refused_call> {};

TEST_P(before_the_library_test, is_refused_with_nothing_touched) {
    // page_buffer belongs to the whole process. If a test with a started library ran earlier, this
    // relies on end_window in its TearDown having reset the pointer; otherwise the test stops
    // here.
    ASSERT_EQ(page_buffer, nullptr) << "the library is not started";
    drive_c.write("X.TXT", std::string(4880, 'x'));
    user_buffer.fill('u');
    fill_screen_with_pattern();
    // The reader is a public static member, so it can be borrowed without deriving from the
    // fixture that starts the library.
    const auto screen_before = started_library_test::screen();
    const std::string drive_before = drive_picture(drive_c.path());

    EXPECT_EQ(GetParam().call(), GetParam().result);

    EXPECT_EQ(started_library_test::screen(), screen_before) << "the screen";
    EXPECT_EQ(drive_picture(drive_c.path()), drive_before) << "the drive";
    // Every byte was set to 'u', so the count falls below PAGE_SIZE as soon as one is replaced by
    // something else. This is what catches a get_page that writes.
    EXPECT_EQ(std::count(user_buffer.begin(), user_buffer.end(), 'u'), PAGE_SIZE)
        << "the program's buffer";
    // An exchange that went ahead would have put another path in this array.
    EXPECT_STREQ(swap_path, "C:\\OTHER.DAT");
}

INSTANTIATE_TEST_SUITE_P(calls, before_the_library_test, ::testing::ValuesIn(before_the_library),
                         [](const auto &instance) { return std::string(instance.param.name); });

} // namespace
