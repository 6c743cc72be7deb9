/*
 * Checks what the installer takes from the head of a script: line two as the product, line three
 * as the description, and the product's value in product_mask. The fixture's load puts a text into
 * a buffer of the installer's size, then calls parse_script_header and match_product in that
 * order, since the match depends on the product line just read. The results arrive in globals,
 * which the parameterized test compares with each row.
 */
#include "installer/installer_state.h"
#include "installer/script_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// The installer's buffers for the head of a script loaded from `text`.
class script_header : public ::testing::Test {
  protected:
    // Text beyond the buffer is dropped, and script_length is cut to match, so it never exceeds
    // the bytes that are there.
    void load(const std::string &text) {
        script.fill(0);
        std::memcpy(script.data(), text.data(), std::min(text.size(), script.size()));
        script_buffer = script.data();
        script_length = static_cast<uint32_t>(std::min<size_t>(text.size(), script.size()));
        description = description_text.data();
        parse_script_header();
        match_product();
    }
    void TearDown() override {
        // Both pointers lead into arrays of the fixture, which end with it.
        script_buffer = nullptr;
        description = nullptr;
    }

    std::array<char, SCRIPT_BUFFER_SIZE> script{};
    std::array<char, PATH_BUFFER_SIZE> description_text{};
};

struct header_case {
    const char *name;
    std::string script;
    const char *product;
    const char *description;
    int16_t mask;
};

void PrintTo(const header_case &c, std::ostream *out) {
    *out << c.name;
}

class header_cases : public script_header, public ::testing::WithParamInterface<header_case> {};

TEST_P(header_cases, takes_lines_two_and_three) {
    const header_case &c = GetParam();
    load(c.script);
    EXPECT_STREQ(product_line, c.product);
    EXPECT_STREQ(description, c.description);
    EXPECT_EQ(product_mask, c.mask);
}

// Ten characters more than the 80 a description keeps.
const std::string long_description(90, 'd');

// A product is matched by its whole line, with case and trailing blanks counting; the mask is 0
// when nothing matches. A line without its line feed still counts up to the end of the data, as
// "partial" shows. The rows with empty results also need the parser to clear product_line, which
// no test resets.
INSTANTIATE_TEST_SUITE_P(
    cases, header_cases,
    ::testing::Values(
        header_case{"line_feeds", "head\nQUARVEL 1.4\nA library\n###END\n", "QUARVEL 1.4",
                    "A library", 1},
        header_case{"carriage_returns_vanish", "head\r\nQUARVEL 1.4\r\nA li\rbrary\r\n",
                    "QUARVEL 1.4", "A library", 1},
        header_case{"last_product", "\nMISKALDO 1.2\nx\n", "MISKALDO 1.2", "x", 16},
        header_case{"every_product_has_its_value", "\nPELIM 2.2\n\n", "PELIM 2.2", "", 4},
        header_case{"lower_case_matches_nothing", "\nquarvel 1.4\nx\n", "quarvel 1.4", "x", 0},
        header_case{"trailing_blank_matches_nothing", "\nQUARVEL 1.4 \nx\n", "QUARVEL 1.4 ", "x",
                    0},
        header_case{"keyword_lines_are_taken_whole", "###END\n###MAIN\n###\n", "###MAIN", "###", 0},
        header_case{"product_line_cut_to_29", "\n" + std::string(40, 'p') + "\nx\n",
                    "ppppppppppppppppppppppppppppp", "x", 0},
        header_case{"description_cut_to_80", "\nDV\n" + long_description + "\n", "DV",
                    "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"
                    "dddd",
                    0},
        header_case{"fewer_than_three_line_feeds", "head\nTORNABE 1.1\npartial", "TORNABE 1.1",
                    "partial", 8},
        header_case{"no_line_feed", "only a first line", "", "", 0},
        header_case{"empty_script", "", "", "", 0}),
    [](const auto &test) { return test.param.name; });

} // namespace
