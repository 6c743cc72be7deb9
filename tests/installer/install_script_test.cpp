/*
 * Checks how a loaded script is split into lines and how a line is looked up in the deinstall
 * keywords. The reader works on the globals script_buffer and script_length, so the fixture points
 * them at its own vector and then calls read_script_line until it returns 0, the position carrying
 * over from call to call. The last test skips the buffer and hands hand-made lines straight to
 * find_keyword.
 */
#include "installer/install_script.h"
#include "installer/installer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What one call of read_script_line gave, copied out because the script_line and its text buffer
// are used again for the next line.
struct read_line {
    std::string text;
    uint16_t length;
    bool keyword;

    bool operator==(const read_line &) const = default;
};

void PrintTo(const read_line &line, std::ostream *out) {
    *out << '"' << line.text << "\" of " << line.length << (line.keyword ? ", keyword" : "");
}

struct reader_case {
    const char *name;
    std::string loaded; // the bytes the file gave
    uint16_t capacity;
    std::vector<read_line> lines;
};

// The length counts a line's characters before the cut: "ABCDEFG" with a capacity of 4 gives the
// text "ABCD" and the length 7. The keyword flag is set by three "#" in a row anywhere, also past
// the cut or with a carriage return between them. In the last row a count that wrapped at 16 bits
// would be 65538 - 65536 = 2, which is below the capacity and would pass for a whole line.
const reader_case reader_cases[] = {
    {"line_ends", "AB\r\nC\nD\r\n", 10, {{"AB", 2, false}, {"C", 1, false}, {"D", 1, false}}},
    {"carriage_returns_anywhere", "A\rB\r\r\n\r\n", 10, {{"AB", 2, false}, {"", 0, false}}},
    {"keyword_anywhere",
     "x###y\n##\r#\n## #\n",
     10,
     {{"x###y", 5, true}, {"###", 3, true}, {"## #", 4, false}}},
    {"text_after_the_last_line_feed", "A\nB", 10, {{"A", 1, false}}},
    {"line_cut_to_the_buffer", "ABCDEFG\nH\n", 4, {{"ABCD", 7, false}, {"H", 1, false}}},
    {"keyword_past_the_cut", "ABCD###\n", 4, {{"ABCD", 7, true}}},
    // Its length stays above the capacity, however far past 65535 characters it runs.
    {"line_past_a_16_bit_length", std::string(65538, 'A') + "\n", 4, {{"AAAA", 65535, false}}},
};

void PrintTo(const reader_case &test, std::ostream *out) {
    *out << test.name;
}

class script_reader_test : public ::testing::TestWithParam<reader_case> {
  protected:
    // The global points into script_, which is destroyed with the fixture.
    void TearDown() override { script_buffer = nullptr; }

    // Loads `loaded` with zero bytes behind it and reads every line.
    std::vector<read_line> read_all(const std::string &loaded, uint16_t capacity) {
        script_.assign(std::max<size_t>(SCRIPT_BUFFER_SIZE, loaded.size() + 1), 0);
        std::copy(loaded.begin(), loaded.end(), script_.begin());
        script_buffer = script_.data();
        script_length = static_cast<uint32_t>(loaded.size());
        // One byte beyond the capacity holds the terminating zero; the "?" filling makes
        // characters the reader did not write show up in the result.
        std::vector<char> text(capacity + 1u, '?');
        script_line line = {text.data(), capacity, 0, 0};
        std::vector<read_line> lines;
        uint32_t position = 0;
        while (read_script_line(&position, &line)) {
            lines.push_back({line.text, line.length, line.keyword != 0});
        }
        return lines;
    }

    std::vector<char> script_;
};

TEST_P(script_reader_test, reads_whole_lines) {
    EXPECT_EQ(read_all(GetParam().loaded, GetParam().capacity), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(scripts, script_reader_test, ::testing::ValuesIn(reader_cases),
                         [](const auto &instance) { return std::string(instance.param.name); });

// The zero bytes behind a shorter file, and what lies in the buffer past the loaded length,
// never form a line.
TEST_F(script_reader_test, stops_at_the_end_of_the_loaded_data) {
    EXPECT_TRUE(read_all("A\n", 10).size() == 1);
    // With line feeds throughout the buffer, only the loaded length of 0 can stop the reader from
    // finding a line.
    std::fill(script_.begin(), script_.end(), '\n');
    script_length = 0;
    char text[11];
    script_line line = {text, 10, 0, 0};
    uint32_t position = 0;
    EXPECT_EQ(read_script_line(&position, &line), 0);
}

TEST_F(script_reader_test, keywords_compare_as_whole_lines) {
    // Returns the row of the matching keyword in the table, or -1. The string is taken by value so
    // that the line has writable text of its own.
    const auto keyword_of = [](std::string text) {
        script_line line = {text.data(), static_cast<uint16_t>(text.size()),
                            static_cast<uint16_t>(text.size()), 1};
        return find_keyword(&line, &deinstall_keywords[0][0], DEINSTALL_KEYWORD_COUNT,
                            DEINSTALL_KEYWORD_SIZE);
    };
    EXPECT_EQ(keyword_of("###MAIN"), 0);
    EXPECT_EQ(keyword_of("###FILES2"), 6);
    EXPECT_EQ(keyword_of("###END"), 7);
    EXPECT_EQ(keyword_of("###FILES "), -1);
    EXPECT_EQ(keyword_of("###main"), -1);
    EXPECT_EQ(keyword_of("###INMAIN"), -1);
    // The 8 bytes are "###END", a zero and "X"; a comparison that stopped at the zero would find
    // "###END" here.
    EXPECT_EQ(keyword_of(std::string("###END\0X", 8)), -1) << "a zero byte is part of the line";

    // A cut line is no keyword, whatever its first characters.
    char text[] = "###END";
    // The 6 characters kept equal a keyword, but the length of 9 exceeds the capacity of 6 and so
    // marks the line as cut.
    script_line cut = {text, 6, 9, 1};
    EXPECT_EQ(find_keyword(&cut, &deinstall_keywords[0][0], DEINSTALL_KEYWORD_COUNT,
                           DEINSTALL_KEYWORD_SIZE),
              -1);
}

} // namespace
