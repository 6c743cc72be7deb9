#include "installer/install_dialog.h"

#include "installer/installer_main.h"
#include "installer/installer_state.h"
#include "installer/script_header.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/console.h"
#include "tests/installer/run_fixture.h"
#include "windows/window_core.h"

#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace {

using screen_image = std::array<uint8_t, 4000>;

screen_image screen() {
    screen_image shown{};
    con_copy_out(1, 1, CON_COLUMNS, CON_ROWS, shown.data());
    return shown;
}

// The character bytes of `length` cells from (column, row), 0 bytes included.
std::string characters(int column, int row, int length) {
    std::string bytes;
    for (int at = column; at < column + length; ++at) {
        bytes += static_cast<char>(platform::headless::char_at(at, row));
    }
    return bytes;
}

// The text window and attribute of the console.
std::tuple<int, int, int, int, int> console_window() {
    con_text_info info{};
    con_get_text_info(&info);
    return {info.left, info.top, info.right, info.bottom, info.attribute};
}

// The main screen and the dialog as the entry point runs them: the library started as the
// installer starts it (its buffers take the place of the ones the runs' fixture lends), a
// description buffer, the script loaded and its head read.
class install_dialog_test : public run_fixture {
  protected:
    void SetUp() override {
        run_fixture::SetUp();
        active_pair = {};
        snapshot_pair = {};
        current_slot = 0;
        init_window(2, 2, 1, "C", 1);
        description = description_.data();
    }
    void TearDown() override {
        platform::testing::fail_allocation(0);
        end_window();
        description = nullptr;
        run_fixture::TearDown();
    }

    static void load_package(const std::string &product, const std::string &about,
                             const std::string &body) {
        load_script("Install disk 1\n" + product + "\n" + about + "\n" + body);
        parse_script_header();
        match_product();
    }
    // The main screen, left with a key.
    static void show_main() {
        keys("x");
        show_main_screen();
    }

  private:
    std::array<char, PATH_BUFFER_SIZE> description_{};
};

TEST_F(install_dialog_test, the_main_screen_shows_the_script_head) {
    struct case_ {
        const char *product;
        int16_t mask;
        std::string description;
        int column; // where the description starts on row 19
    };
    const std::vector<case_> cases{
        {"QUARVEL 1.4", 1, "", 40},
        {"NOPRODUCT 9.9", 0, "Twenty characters ok", 30},
        {"MISKALDO 1.2", 16, "Twenty-one characters", 29}, // (80 - 21) / 2 rounded down
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.product);
        load_package(c.product, c.description, "###END\n");
        EXPECT_EQ(product_mask, c.mask);
        show_main();
        const std::string product = c.product;
        EXPECT_EQ(screen_text(60, 13, static_cast<int>(product.size())), product);
        EXPECT_EQ(screen_text(60, 14, 17), "INSTALL/DEINSTALL");
        // Inside the frame the fill byte 0, and the description from its column.
        std::string row_19(78, '\0');
        row_19.replace(static_cast<size_t>(c.column - 2), c.description.size(), c.description);
        EXPECT_EQ(characters(2, 19, 78), row_19);
        EXPECT_EQ(attribute(c.column, 19), 0x1e);
        EXPECT_EQ(screen_text(35, 25, 12), " HIT ANY KEY");
        EXPECT_EQ(platform::headless::keys_left(), 0u);
    }
}

// The whole dialog, by product: a line that names no product is installed as one with
// compiler paths; the products of value 8 and 16 are asked for no compiler and install
// into the main path alone.
struct dialog_case {
    const char *name;
    const char *product;
    const char *keys; // after the main screen: the choices, the path field, two answers, a key
    std::vector<std::string> unzips;
    const char *main, *include, *library;
};

void PrintTo(const dialog_case &c, std::ostream *out) {
    *out << c.name;
}

class dialog_by_product : public install_dialog_test,
                          public ::testing::WithParamInterface<dialog_case> {};

TEST_P(dialog_by_product, installs_into_the_directories_of_the_product) {
    const dialog_case &c = GetParam();
    drive_c.make_directory("TC");
    make_archive("MAIN.ZIP", {"MAIN.TXT"});
    make_archive("HEAD.ZIP", {"HEAD.TXT"});
    make_archive("LIBTC.ZIP", {"LIBTC.TXT"});
    make_archive("LIBCPP.ZIP", {"LIBCPP.TXT"});
    load_package(c.product, "A package of the tests",
                 "###INMAIN\nMAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###INLIBTC\nLIBTC.ZIP\n"
                 "###INLIBTCPP\nLIBCPP.ZIP\n###END\n");
    show_main();
    const screen_image main_screen = screen();

    keys(c.keys);
    EXPECT_EQ(install_dialog("C"), 1);
    EXPECT_EQ(platform::headless::keys_left(), 0u) << "every question was asked";
    EXPECT_EQ(unzip_commands(), c.unzips);
    EXPECT_STREQ(main_path, c.main);
    EXPECT_STREQ(include_path, c.include);
    EXPECT_STREQ(library_path, c.library);
    EXPECT_EQ(screen(), main_screen) << "the dialog window is closed";
}

INSTANTIATE_TEST_SUITE_P(products, dialog_by_product,
                         ::testing::Values(dialog_case{"no_product",
                                                       "NOPRODUCT 9.9",
                                                       "1\r1\r\rY\rY\rx",
                                                       {"unzip -o MAIN.ZIP -d C:\\TC",
                                                        "unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE",
                                                        "unzip -o LIBTC.ZIP -d C:\\TC\\LIB"},
                                                       "C:\\TC",
                                                       "C:\\TC\\INCLUDE",
                                                       "C:\\TC\\LIB"},
                                           dialog_case{"quarvel_turbo_cpp",
                                                       "QUARVEL 1.4",
                                                       "1\r2\r\rY\rY\rx",
                                                       {"unzip -o MAIN.ZIP -d C:\\TC\\BIN",
                                                        "unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE",
                                                        "unzip -o LIBCPP.ZIP -d C:\\TC\\LIB"},
                                                       "C:\\TC\\BIN",
                                                       "C:\\TC\\INCLUDE",
                                                       "C:\\TC\\LIB"},
                                           dialog_case{"tornabe",
                                                       "TORNABE 1.1",
                                                       "1\r\rY\rY\rx",
                                                       {"unzip -o MAIN.ZIP -d C:\\TC"},
                                                       "C:\\TC",
                                                       "",
                                                       ""},
                                           dialog_case{"miskaldo",
                                                       "MISKALDO 1.2",
                                                       "1\r\rY\rY\rx",
                                                       {"unzip -o MAIN.ZIP -d C:\\TC"},
                                                       "C:\\TC",
                                                       "",
                                                       ""}),
                         [](const auto &instance) { return std::string(instance.param.name); });

// The outcome names the product line as the script gives it. The headless front end shows
// the screen when the program waits for a key that the test does not give.
TEST_F(install_dialog_test, the_outcome_names_a_line_that_matches_no_product) {
    drive_c.make_directory("TC");
    make_archive("MAIN.ZIP", {"MAIN.TXT"});
    load_package("NOPRODUCT 9.9", "A package of the tests", "###INMAIN\nMAIN.ZIP\n###END\n");
    show_main();
    keys("1\r1\r\rY\rY\r");
    // Row 5 of the dialog window is screen row 9, its column 5 screen column 9.
    EXPECT_DEATH(install_dialog("C"), "\n.{8}NOPRODUCT 9\\.9 is now Install\\. ");
}

// The path field cannot start when its working memory cannot be had: the dialog closes its
// window and returns, without a message.
TEST_F(install_dialog_test, a_path_field_that_cannot_start_closes_the_dialog) {
    load_package("QUARVEL 1.4", "A package of the tests", "###INMAIN\nMAIN.ZIP\n###END\n");
    show_main();
    const screen_image main_screen = screen();
    const auto main_window = console_window();
    const int blocks = platform::testing::allocations_outstanding();
    // The two choice fields take two heap blocks each; the path field's two come next.
    for (const int nth : {5, 6}) {
        SCOPED_TRACE(testing::Message() << "heap block " << nth);
        keys("1\r1\r");
        platform::testing::fail_allocation(nth);
        EXPECT_EQ(install_dialog("C"), 1);
        platform::testing::fail_allocation(0);
        EXPECT_EQ(screen(), main_screen) << "the dialog window is closed";
        EXPECT_EQ(console_window(), main_window);
        EXPECT_FALSE(platform::headless::cursor_visible());
        EXPECT_EQ(platform::headless::keys_left(), 0u);
        EXPECT_EQ(platform::testing::allocations_outstanding(), blocks);
        EXPECT_TRUE(commands().empty());
    }
}

TEST_F(install_dialog_test, a_path_field_that_cannot_start_ends_through_the_normal_shutdown) {
    end_window(); // the program starts the library itself
    drive_c.write("INSTALL.SYS", "Install disk 1\nQUARVEL 1.4\nA package of the tests\n###END\n");
    platform::headless::push_stdin("c\n");
    keys("x1\r1\r");
    // The library takes heap blocks 1 to 8, the installer 9 to 14, the choice fields 15 to 18.
    platform::testing::fail_allocation(19);
    EXPECT_EQ(installer_main(), 0) << "the status of the final cls";
    EXPECT_TRUE(unzip_commands().empty());
    for (const char *name : {"WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT"}) {
        EXPECT_FALSE(drive_c.exists(name)) << name;
    }
    EXPECT_EQ(platform::testing::allocations_outstanding(), 0);
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    EXPECT_TRUE(platform::headless::cursor_visible());
}

} // namespace
