// Text quoted to the user's terminal: every control, C0, DEL and C1 (raw or in UTF-8), shows
// as "?"; other text, UTF-8 included, stays as it is.
#include "platform/pc/quoted_text.h"

#include <gtest/gtest.h>

namespace {

TEST(quoted_text_test, shows_every_control_as_a_question_mark) {
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"plain text, 100% ?", "plain text, 100% ?"},
        {"\x1b]2;title\x07", "?]2;title?"}, // C0
        {"tab\there\r\n", "tab?here??"},    // every C0, blanks of the host's own too
        {"del\x7f", "del?"},                // DEL
        {"csi\xc2\x9b"
         "2J",
         "csi?2J"},                 // a C1 control in UTF-8 is one "?"
        {"\xc2\x80\xc2\x9f", "??"}, // the first and last of them
        {"raw\x9b"
         "2J",
         "raw?2J"}, // a raw C1 byte, as an 8-bit terminal reads it
        {"\x80\x9f", "??"},
        {"\xc2\xa0\xc3\xa9\xc4\x80", "\xc2\xa0\xc3\xa9\xc4\x80"}, // no-break space, é, Ā
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"}, // €, an emoji
        {"\xe2\x9b", "\xe2?"},    // a cut sequence: its C1-range byte shows as "?"
        {"\xc2", "\xc2"},         // a lead byte alone at the end drives nothing
        {"\xa0\xff", "\xa0\xff"}, // Latin-1 printables
        // A lead byte that starts no well-formed sequence leaves the bytes after it what
        // they are on their own: overlong forms, leads past U+10FFFF, surrogates.
        {"\xe0\x9b\x9b"
         "2J",
         "\xe0??2J"},
        {"\xf8\x9b\x9b"
         "2J",
         "\xf8??2J"},
        {"\xc0\x9b\xc1\x9b\xf5\x9b\xff\x9b", "\xc0?\xc1?\xf5?\xff?"},
        {"\xf0\x8f\x9b\x9b\xf4\x90\x9b\x9b", "\xf0???\xf4???"},
        {"\xed\xa0\x9b", "\xed\xa0?"},
        {"\xe0\xa0\x9b\xf0\x90\x80\x9b", "\xe0\xa0\x9b\xf0\x90\x80\x9b"}, // U+081B, U+1001B
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.shown);
        EXPECT_EQ(platform::quoted_for_terminal(test.text), test.shown);
        EXPECT_EQ(platform::holds_terminal_control(test.text),
                  std::string(test.text) != test.shown);
    }
}

} // namespace
