// The print page: drawing into it, its page files and copies, and what it sends to the
// printer, against the headless front end's recorder behind printer 1.
#include "utilities/print_page.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/printer.h"
#include "tests/support/started_library.h"
#include "windows/window_core.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::headless::printer_recorder;

constexpr size_t line_size = PAGE_COLUMNS;

// Zero times gives an empty string.
std::string repeated(const std::string &text, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// The printed form of `lines` full lines of `line`.
std::string printed_lines(const std::string &line, size_t lines) {
    // The carriage return stands once before the first line, and each line is followed by "\n\r",
    // so n lines of 80 characters make 1 + 82 * n bytes.
    return "\r" + repeated(line + "\n\r", lines);
}

class print_page_test : public started_library_test {
  protected:
    // The copy has all PAGE_SIZE bytes, including the 80 behind the text, so comparing two copies
    // also catches writes to the end mark and beyond.
    static std::string page() {
        std::string bytes(PAGE_SIZE, '\0');
        get_page(bytes.data());
        return bytes;
    }
    static std::string line(int y) { return page().substr(line_size * (y - 1), line_size); }
    // put_page takes PAGE_SIZE bytes from the pointer, so `bytes` must be at least that long.
    static void set_page(const std::string &bytes) { put_page(bytes.data()); }
    // A page whose every character is '.', so that a test sees which cells a call wrote; the
    // end mark in place and the bytes behind it 0x55.
    static std::string dotted_page() {
        // 4800 dots, one 0 byte and 79 bytes of 0x55 make up the 4880. Being neither blank nor 0,
        // the filler shows a stray write of either kind.
        std::string bytes(PAGE_TEXT_SIZE, '.');
        bytes += '\0';
        bytes += std::string(PAGE_SIZE - PAGE_TEXT_SIZE - 1, '\x55');
        return bytes;
    }
    // Returned by reference, so tests can set faults on the recorder as well as read what it took.
    static printer_recorder &printer() { return platform::headless::printer(0); }
};

TEST_F(print_page_test, a_cleared_page_prints_as_sixty_lines_of_eighty_blanks) {
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(last_error, 0);
    ASSERT_EQ(printer().jobs.size(), 1u) << "the page is one job";
    EXPECT_EQ(printer().jobs[0], printed_lines(std::string(80, ' '), 60));
    // One leading carriage return, 60 * 80 characters and two control characters after each of the
    // 60 lines.
    EXPECT_EQ(printer().jobs[0].size(), 1u + 4800u + 120u);
    EXPECT_EQ(page().substr(PAGE_TEXT_SIZE), std::string(80, '\0'))
        << "the end mark, and nothing of the heap behind it";
}

TEST_F(print_page_test, the_bytes_behind_the_end_mark_start_as_zero_whatever_the_heap_held) {
    // The library must give its buffers back first, so that init_window below has to allocate the
    // page anew.
    end_window();
    // Freed memory full of 0xaa, which the library's buffers are then carved from.
    std::vector<void *> dirty;
    for (int i = 0; i < 16; ++i) {
        dirty.push_back(std::malloc(PAGE_SIZE));
        // The blocks have the size of the page, which makes it likely that the allocator hands one
        // of them out again. A page that is not cleared would then show 0xaa.
        std::memset(dirty.back(), 0xaa, PAGE_SIZE);
    }
    for (void *block : dirty) {
        std::free(block);
    }
    init_window(2, 2, 1, "C", 1);
    EXPECT_EQ(page().substr(PAGE_TEXT_SIZE), std::string(80, '\0'));
}

TEST_F(print_page_test, column_80_of_one_line_and_column_1_of_the_next_are_neighbours) {
    // An offset is 80 * (line - 1) + column - 1, so these three calls write to 79, 80 and 4799,
    // the last being the final cell before the end mark.
    page_put_char(80, 1, 'A');
    page_put_char(1, 2, 'B');
    page_put_char(80, 60, 'Z');
    EXPECT_EQ(page().substr(79, 2), "AB");
    EXPECT_EQ(page()[4799], 'Z');
    ASSERT_EQ(print_page(), 0);
    const std::string &job = printer().jobs.at(0);
    EXPECT_EQ(job.substr(1 + 79, 4), "A\n\rB") << "line 1 ends with A, line 2 begins with B";
    EXPECT_EQ(job.substr(job.size() - 3), "Z\n\r");
}

TEST_F(print_page_test, print_at_goes_on_at_column_1_of_the_next_line) {
    EXPECT_EQ(page_print_at(75, 1, "%s%d", "ABCDEF", 12), 0);
    EXPECT_EQ(line(1).substr(74), "ABCDEF");
    EXPECT_EQ(line(2).substr(0, 3), "12 ");

    // The text is at most 99 characters; the work buffer goes back to the heap.
    const int outstanding = platform::testing::allocations_outstanding();
    EXPECT_EQ(page_print_at(1, 10, "%s", std::string(150, 'x').c_str()), 0);
    EXPECT_EQ(line(10) + line(11).substr(0, 20), std::string(99, 'x') + " ");
    EXPECT_EQ(platform::testing::allocations_outstanding(), outstanding);
}

TEST_F(print_page_test, print_at_without_its_work_buffer_gives_1_and_leaves_the_page) {
    const std::string before = page();
    // Makes the next allocation fail, which is the work buffer the text is formatted into. The
    // page must not be touched before that buffer is there.
    platform::testing::fail_allocation(1);
    EXPECT_EQ(page_print_at(1, 1, "%s", "text"), PAGE_NO_MEMORY);
    EXPECT_EQ(page(), before);
}

TEST_F(print_page_test, boxes_write_their_frame_in_order_and_blank_their_inside) {
    struct case_ {
        const char *what;
        int16_t left, top, right, bottom, style, ch;
        std::vector<std::string> rows; // from (left, top) on; none: nothing written
    };
    // Where parts of a frame fall on the same cell, the one written last stays: right over left
    // and bottom over top. So a single column shows right-hand corners and a single cell the
    // bottom right one. Frames of byte 0 need strings built with a length, as a plain literal
    // would stop at the first 0.
    const std::vector<case_> cases{
        {"single line", 2, 3, 5, 5, 1, 0, {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},
        {"double line", 2, 3, 4, 5, 2, 0, {"\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"}},
        {"double vertical", 2, 3, 4, 5, 3, 0, {"\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"}},
        {"double horizontal", 2, 3, 4, 5, 4, 0, {"\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"}},
        {"one character", 2, 3, 5, 5, 5, '*', {"****", "*  *", "****"}},
        {"style 5 takes the low byte", 2, 3, 3, 3, 5, 0x1b0, {"\xB0\xB0"}},
        {"byte 0",
         2,
         3,
         4,
         5,
         0,
         0,
         {std::string(3, '\0'), std::string("\0 \0", 3), std::string(3, '\0')}},
        {"one column shows the right-hand corners",
         7,
         3,
         7,
         6,
         1,
         0,
         {"\xBF", "\xB3", "\xB3", "\xD9"}},
        {"one line shows the bottom corners", 7, 3, 10, 3, 2, 0, {"\xC8\xCD\xCD\xBC"}},
        {"one cell is the bottom right corner", 7, 3, 7, 3, 1, 0, {"\xD9"}},
        {"right of left", 7, 3, 6, 5, 1, 0, {}},
        {"bottom above top", 7, 3, 9, 2, 1, 0, {}},
        {"a style beyond 5", 2, 3, 5, 5, 6, '*', {}},
        {"a negative style", 2, 3, 5, 5, -1, '*', {}},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page for each case, so a box cannot hide behind cells that an earlier one wrote.
        set_page(dotted_page());
        // The result is 0 even for boxes that draw nothing. Wrong corners and unknown styles are
        // ignored, not reported.
        EXPECT_EQ(page_box(c.left, c.top, c.right, c.bottom, c.style, c.ch), 0);
        std::string expected = dotted_page();
        for (size_t r = 0; r < c.rows.size(); ++r) {
            // For left 2 and top 3 the first row starts at 80 * 2 + 2 - 1 = 161, and each further
            // row 80 bytes later. With no rows the expected page stays dotted.
            expected.replace(line_size * (c.top - 1 + r) + c.left - 1, c.rows[r].size(), c.rows[r]);
        }
        EXPECT_EQ(page(), expected);
    }
}

TEST_F(print_page_test, a_double_box_round_the_whole_page) {
    set_page(dotted_page());
    EXPECT_EQ(page_box(1, 1, 80, 60, 2, 0), 0);
    EXPECT_EQ(line(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
    for (int y = 2; y <= 59; ++y) {
        EXPECT_EQ(line(y), "\xBA" + std::string(78, ' ') + "\xBA") << "line " << y;
    }
    EXPECT_EQ(line(60), "\xC8" + std::string(78, '\xCD') + "\xBC");
    // The bottom right corner lands on offset 4799, and the end mark right behind it must survive.
    EXPECT_EQ(page().substr(PAGE_TEXT_SIZE), dotted_page().substr(PAGE_TEXT_SIZE));
}

TEST_F(print_page_test, printing_ends_at_the_first_cell_of_a_style_0_box) {
    page_put_char(1, 1, 'X');
    page_box(3, 2, 6, 4, 0, 0);
    ASSERT_EQ(print_page(), 0);
    EXPECT_EQ(printer().jobs.at(0), "\rX" + std::string(79, ' ') + "\n\r  \n\r");
}

TEST_F(print_page_test, lines_write_first_middle_last_in_that_order) {
    struct case_ {
        const char *what;
        bool across; // page_hline, else page_vline
        int16_t from, to, at;
        std::vector<std::pair<int, char>> cells; // (offset, character) written
    };
    // Turns a column and a line, both counted from 1, into the offset in the page: (10, 5) gives
    // 80 * 4 + 9 = 329.
    const auto offset = [](int x, int y) { return 80 * (y - 1) + x - 1; };
    std::vector<std::pair<int, char>> across, down;
    across.emplace_back(offset(10, 5), '\xC3');
    down.emplace_back(offset(5, 10), '\xC3');
    // The middle character fills the cells strictly between the two ends, here 11 to 19 for a line
    // from 10 to 20.
    for (int i = 11; i <= 19; ++i) {
        across.emplace_back(offset(i, 5), '\xC4');
        down.emplace_back(offset(5, i), '\xC4');
    }
    across.emplace_back(offset(20, 5), '\xB4');
    down.emplace_back(offset(5, 20), '\xB4');
    // The order shows where cells coincide: on a line of one cell the last character overwrites
    // the first. Backwards there is no cell between the ends for the middle, yet both ends are
    // still drawn.
    const std::vector<case_> cases{
        {"across", true, 10, 20, 5, across},
        {"down", false, 10, 20, 5, down},
        {"one cell across keeps the last", true, 7, 7, 5, {{offset(7, 5), '\xB4'}}},
        {"one cell down keeps the last", false, 7, 7, 5, {{offset(5, 7), '\xB4'}}},
        {"backwards across: the two ends",
         true,
         20,
         10,
         5,
         {{offset(20, 5), '\xC3'}, {offset(10, 5), '\xB4'}}},
        {"backwards down: the two ends",
         false,
         20,
         10,
         5,
         {{offset(5, 20), '\xC3'}, {offset(5, 10), '\xB4'}}},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        set_page(dotted_page());
        if (c.across) {
            // The character codes are the numbers of the expected bytes: 195 is 0xC3, 196 is 0xC4
            // and 180 is 0xB4.
            EXPECT_EQ(page_hline(195, 196, 180, c.from, c.to, c.at), 0);
        } else {
            // The fixed coordinate comes first here, whereas page_hline takes it last.
            EXPECT_EQ(page_vline(195, 196, 180, c.at, c.from, c.to), 0);
        }
        std::string expected = dotted_page();
        for (const auto &[at, ch] : c.cells) {
            expected[static_cast<size_t>(at)] = ch;
        }
        EXPECT_EQ(page(), expected);
    }
}

// Positions are the caller's duty, but none may write outside the page or over its end
// mark. (Under AddressSanitizer a write outside the buffer stops the test.)
TEST_F(print_page_test, cells_off_the_page_are_dropped) {
    struct case_ {
        const char *what;
        void (*draw)();
        std::vector<std::pair<int, std::string>> written; // (offset, text) that lands
    };
    // The line's two end characters fall far outside the page, so just the middle character shows,
    // in each of the 4800 cells.
    const std::string page_of_dashes(PAGE_TEXT_SIZE, '-');
    // Positions count as offsets: the box's right side, column 32767, lands in column 47 of
    // each line (32767 - 1 = 80 * 409 + 46), the last write there; all else is inside.
    std::vector<std::pair<int, std::string>> column_1_of_bars, huge_box;
    // Each line of the huge box is 46 blanks, the right side and 33 blanks, together 80 cells. Its
    // left side and corners land off the page.
    for (int y = 0; y < PAGE_LINES; ++y) {
        column_1_of_bars.emplace_back(PAGE_COLUMNS * y, "|");
        huge_box.emplace_back(PAGE_COLUMNS * y,
                              std::string(46, ' ') + "\xB3" + std::string(33, ' '));
    }
    // The first two cases both come to offset 4800, the end mark, and the third to -1. Text from
    // (75, 60) starts at 4794 and has six cells left. Text from (-3, 1) starts at -4, so its first
    // four letters are lost and "EFGH" lands at 0.
    const std::vector<case_> cases{
        {"just past the last cell", [] { page_put_char(81, 60, 'x'); }, {}},
        {"line 61", [] { page_put_char(1, 61, 'x'); }, {}},
        {"just before the first cell", [] { page_put_char(80, 0, 'x'); }, {}},
        {"far before", [] { page_put_char(-32768, -32768, 'x'); }, {}},
        {"far beyond", [] { page_put_char(32767, 32767, 'x'); }, {}},
        {"text running off the end", [] { page_print_at(75, 60, "ABCDEFGH"); }, {{4794, "ABCDEF"}}},
        {"text starting before the page", [] { page_print_at(-3, 1, "ABCDEFGH"); }, {{0, "EFGH"}}},
        {"a line across everything",
         [] { page_hline('<', '-', '>', -32768, 32767, 1); },
         {{0, page_of_dashes}}},
        {"a line down everything", [] { page_vline('^', '|', 'v', 1, -32768, 32767); },
         column_1_of_bars},
        {"a box round everything", [] { page_box(-32768, -32768, 32767, 32767, 1, 0); }, huge_box},
        {"a box over the bottom edge",
         [] { page_box(79, 59, 80, 62, 1, 0); },
         {{4718, "\xDA\xBF"}, {4798, "\xB3\xB3"}}},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        set_page(dotted_page());
        c.draw();
        std::string expected = dotted_page();
        for (const auto &[at, text] : c.written) {
            expected.replace(static_cast<size_t>(at), text.size(), text);
        }
        // The whole buffer is compared, so a write on the end mark or behind it fails the case
        // too.
        EXPECT_EQ(page(), expected);
    }
}

TEST_F(print_page_test, page_records_are_written_read_and_lengthen_their_file) {
    // write_page does not create a file, so an empty one has to be there first.
    write_host("PAGES.DAT", {});
    std::string record = dotted_page();
    record[0] = 'R';
    set_page(record);
    // Record 3 starts at 3 * 4880 = 14640, beyond the end of the empty file. Writing it makes the
    // file four records long, though records 0 to 2 were never written.
    EXPECT_EQ(write_page(3, "pages.dat"), 0);
    EXPECT_EQ(read_host("PAGES.DAT").size(), 4u * PAGE_SIZE);
    const bytes written = read_host("PAGES.DAT", 3 * PAGE_SIZE, PAGE_SIZE);
    EXPECT_EQ(std::string(written.begin(), written.end()), record) << "the whole 4880 bytes";
    EXPECT_EQ(page(), record) << "writing leaves the page";

    // Clears the page so that the comparison after reading cannot succeed on what was already
    // there.
    clear_page();
    EXPECT_EQ(read_page(3, "pages.dat"), 0);
    EXPECT_EQ(page(), record);

    // The file has records 0 to 3, so 4 starts exactly at its end. Nothing can be read, which
    // gives -1, a value apart from the positive DOS error codes expected for a file that cannot be
    // opened.
    EXPECT_EQ(read_page(4, "pages.dat"), -1) << "at the end of the file";
    EXPECT_EQ(last_error, -1);
    EXPECT_EQ(read_page(100, "pages.dat"), -1) << "beyond it";
    // Reading beyond the end must not lengthen the file as writing does.
    EXPECT_EQ(read_host("PAGES.DAT").size(), 4u * PAGE_SIZE);
}

TEST_F(print_page_test, page_files_are_never_created_and_negative_records_never_opened) {
    struct case_ {
        const char *what;
        // Reading and writing share one signature, so one loop can check both through this
        // pointer.
        int16_t (*transfer)(int16_t, const char *);
        int16_t n;
        const char *name;
        int16_t result;
    };
    const std::vector<case_> cases{
        {"reading a missing file", read_page, 0, "missing.dat", DOS_FILE_NOT_FOUND},
        {"writing a missing file", write_page, 0, "missing.dat", DOS_FILE_NOT_FOUND},
        // 1, not 2: the file is not even looked for.
        {"reading record -1", read_page, -1, "missing.dat", DOS_INVALID_FUNCTION},
        {"writing record -1", write_page, -1, "missing.dat", DOS_INVALID_FUNCTION},
        {"reading record -32768", read_page, -32768, "pages.dat", DOS_INVALID_FUNCTION},
        {"writing record -1 of a file", write_page, -1, "pages.dat", DOS_INVALID_FUNCTION},
    };
    const bytes file_content(PAGE_SIZE, 'f');
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        // File and page are set anew for each case, with different contents, so a transfer in
        // either direction would show below.
        write_host("PAGES.DAT", file_content);
        set_page(dotted_page());
        EXPECT_EQ(c.transfer(c.n, c.name), c.result);
        EXPECT_EQ(last_error, c.result);
        EXPECT_FALSE(exists("MISSING.DAT"));
        EXPECT_EQ(read_host("PAGES.DAT"), file_content);
        EXPECT_EQ(page(), dotted_page());
    }
}

TEST_F(print_page_test, get_and_put_copy_all_4880_bytes) {
    std::string mine(PAGE_SIZE, '\0');
    for (size_t i = 0; i < mine.size(); ++i) {
        // The values run from 1 to 251 and then repeat. As 251 is not a divisor of the line or
        // page size, bytes copied from a wrong line would not match.
        mine[i] = static_cast<char>(1 + i % 251); // no 0 byte anywhere, not even at 4800
    }
    put_page(mine.data());
    // One byte more than the page holds, with a mark in it that must still be there after the
    // copy.
    std::string copy(PAGE_SIZE + 1, '#');
    get_page(copy.data());
    EXPECT_EQ(copy.substr(0, PAGE_SIZE), mine);
    EXPECT_EQ(copy[PAGE_SIZE], '#') << "not a byte more";
}

TEST_F(print_page_test, a_page_without_an_end_mark_prints_to_the_end_of_its_buffer) {
    // put_page overwrites the end mark as well, so nothing but the buffer's size can stop the
    // printing: 4880 / 80 = 61 lines.
    set_page(std::string(PAGE_SIZE, 'A'));
    ASSERT_EQ(print_page(), 0);
    EXPECT_EQ(printer().jobs.at(0), printed_lines(std::string(80, 'A'), 61));
}

TEST_F(print_page_test, a_failing_printer_ends_the_page_at_once) {
    printer().fault = PRINTER_OUT_OF_PAPER;
    EXPECT_EQ(print_page(), PRINTER_OUT_OF_PAPER);
    // One poll and no send: the fault is found before the first character, and the rest of the
    // page is not tried.
    EXPECT_EQ(printer().polls, 1u);
    EXPECT_EQ(printer().sends, 0u);
    EXPECT_TRUE(printer().jobs.empty());
}

TEST_F(print_page_test, characters_form_one_job_with_the_next_page_or_up_to_end_window) {
    EXPECT_EQ(print_char('x'), 0);
    EXPECT_EQ(print_char('y'), 0);
    EXPECT_EQ(printer().printed, "xy");
    EXPECT_TRUE(printer().jobs.empty()) << "the job stays open";
    // A 0 in the first cell makes the page empty, so what it adds to the job is just the leading
    // "\r" and one "\n\r".
    page_put_char(1, 1, 0);
    ASSERT_EQ(print_page(), 0);
    EXPECT_EQ(printer().jobs, std::vector<std::string>{"xy\r\n\r"});

    EXPECT_EQ(print_char('z'), 0);
    // No page follows the 'z', so its job stays open until end_window finishes it.
    end_window();
    EXPECT_EQ(printer().jobs, (std::vector<std::string>{"xy\r\n\r", "z"}));
}

// The BIOS service's two loops: wait while busy, then send until the printer takes the
// character.
TEST_F(print_page_test, print_char_polls_and_sends_until_the_printer_takes_the_character) {
    // The number of tries after the first that each loop allows, as the cases ending in limit + 1
    // show. A printer that is ready on the last of them still counts as ready.
    constexpr uint64_t limit = 10'000'000;
    // A count larger than the loops ever reach, so the recorder stays busy or unselected for the
    // whole call.
    constexpr uint64_t for_ever = UINT64_MAX;
    struct case_ {
        const char *what;
        uint64_t busy_polls, unselected_sends;
        uint8_t fault;
        int16_t result, last_error;
        uint64_t polls, sends;
    };
    // Three busy answers mean four polls and one send, and two unselected sends mean three sends
    // after a single poll. The time-outs give 3 as result and in last_error, while a fault comes
    // back as the status byte and leaves last_error at 0.
    const std::vector<case_> cases{
        {"ready", 0, 0, 0, 0, 0, 1, 1},
        {"busy, then ready", 3, 0, 0, 0, 0, 4, 1},
        {"busy for the last poll but one", limit, 0, 0, 0, 0, limit + 1, 1},
        {"busy for ever", for_ever, 0, 0, 3, 3, limit + 1, 0},
        {"not selected, then selected", 0, 2, 0, 0, 0, 1, 3},
        {"never selected", 0, for_ever, 0, 3, 3, 1, limit + 1},
        {"out of paper", 0, 0, PRINTER_OUT_OF_PAPER, PRINTER_OUT_OF_PAPER, 0, 1, 0},
        {"I/O error", 0, 0, PRINTER_IO_ERROR, PRINTER_IO_ERROR, 0, 1, 0},
        {"time-out", 0, 0, PRINTER_TIME_OUT, PRINTER_TIME_OUT, 0, 1, 0},
        {"the whole status byte", 0, 0, PRINTER_IO_ERROR | PRINTER_SELECTED,
         PRINTER_IO_ERROR | PRINTER_SELECTED, 0, 1, 0},
        // The poll that finds the count run out sets the time-out, yet a fault it reads wins.
        {"out of paper on the last poll", limit, 0, PRINTER_OUT_OF_PAPER, PRINTER_OUT_OF_PAPER, 3,
         limit + 1, 0},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the counters and the printed text of the case before, so that polls and sends are
        // counted from 0.
        printer() = {};
        printer().busy_polls = c.busy_polls;
        printer().unselected_sends = c.unselected_sends;
        printer().fault = c.fault;
        // A value that no case expects, so last_error can match only if print_char sets it, even
        // when it sets it to 0.
        last_error = 99;
        EXPECT_EQ(print_char('A'), c.result);
        EXPECT_EQ(last_error, c.last_error);
        EXPECT_EQ(printer().polls, c.polls);
        EXPECT_EQ(printer().sends, c.sends);
        EXPECT_EQ(printer().printed, c.result == 0 ? "A" : "");
    }
}

TEST_F(print_page_test, a_printer_number_that_maps_to_nothing_has_no_printer) {
    // The number is an index from 0, and the setting knows printers 1 to 3, so 3 is the first one
    // beyond them and -1 lies below.
    for (const int16_t port : {int16_t{3}, int16_t{7}, int16_t{-1}}) {
        SCOPED_TRACE(port);
        printer_port = port;
        EXPECT_EQ(print_char('A'), PRINTER_IO_ERROR | PRINTER_TIME_OUT);
        EXPECT_EQ(print_page(), PRINTER_IO_ERROR | PRINTER_TIME_OUT);
    }
    // The recorder is printer 0. It must not be asked in place of a printer that does not exist.
    EXPECT_EQ(printer().polls, 0u);
}

} // namespace
