// The key decoder against the bytes real terminals send: one table per terminal family,
// then how sequences split across reads, run together, or break off.
#include "platform/terminal/key_decoder.h"

#include "platform/pc/keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::key_decoder;
using platform::key_event;

// Modifiers are bit flags, so a chord is written as ctrl | alt. The tables expect any Shift as the
// left one, since these sequences do not say which Shift was held.
constexpr uint8_t shift = KB_LEFT_SHIFT;
constexpr uint8_t ctrl = KB_CTRL;
constexpr uint8_t alt = KB_ALT;

// The keys of `bytes` sent in one read, with nothing after them.
std::vector<key_event> decode(std::string_view bytes) {
    // A new decoder for each call, so that bytes left pending by one case cannot run into the
    // next.
    key_decoder decoder;
    decoder.feed(bytes);
    // Without the flush a trailing ESC would stay pending and give no key, since it could still
    // begin a sequence.
    decoder.flush();
    std::vector<key_event> keys;
    for (key_event key{}; decoder.next(key);) {
        keys.push_back(key);
    }
    return keys;
}

// Makes a sequence readable in a failure message instead of letting it drive the terminal that
// shows it: the bytes of Ctrl-Up come out as ESC[1;5A, and those of é as \xc3\xa9 spelled out.
std::string visible(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, 0xc3 would be negative and print as ffffffc3; the cast keeps it at
        // two digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) {
            text += "ESC";
        } else if (byte < 0x20 || byte >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

// Codes are compared as text so that a failure shows 4800, the form the tables use, and not 18432.
std::string hex(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

// One sequence and the single key it must give. In a code the high byte is the scan code and the
// low byte the character, 0 where the key has none: 0x1E61 is scan code 1E with "a". The views
// point at string literals, which outlive the table.
struct key_case {
    std::string_view bytes;
    uint16_t code;
    uint8_t modifiers;
};

// Holds each sequence to exactly one key, so a sequence that falls apart into Esc and some letters
// fails on the count. A sequence that should give no key, or several, cannot go in these tables.
void expect_keys(const char *terminal, const std::vector<key_case> &cases) {
    for (const key_case &c : cases) {
        SCOPED_TRACE(std::string(terminal) + " sends " + visible(c.bytes));
        const std::vector<key_event> keys = decode(c.bytes);
        // Guards the keys[0] below; when it fails it leaves the function, and the rest of this
        // terminal's table is not tried.
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(hex(keys[0].code), hex(c.code));
        EXPECT_EQ(keys[0].modifiers, c.modifiers);
    }
}

// The number after the semicolon is 1 plus a sum of 1 for Shift, 2 for Alt and 4 for Ctrl: 2 is
// Shift, 3 Alt, 5 Ctrl and 7 Ctrl with Alt. Shift leaves the code of a cursor key alone (ESC[1;2B
// is still 0x5000) but gives a function key another one. Alt with a character keeps the scan code
// and clears the character, so Alt-x is 0x2D00.
TEST(key_decoder, xterm) {
    // Two literals need care. Alt-1 is split in two because the digit would otherwise be taken
    // into the hex escape, and the NUL byte carries its length because a view made from a plain
    // literal would end before it.
    expect_keys("xterm", {
                             {"\x1b[A", 0x4800, 0},
                             {"\x1b[B", 0x5000, 0},
                             {"\x1b[C", 0x4D00, 0},
                             {"\x1b[D", 0x4B00, 0},
                             {"\x1bOA", 0x4800, 0}, // application cursor keys
                             {"\x1bOD", 0x4B00, 0},
                             {"\x1b[H", 0x4700, 0},
                             {"\x1b[F", 0x4F00, 0},
                             {"\x1bOH", 0x4700, 0},
                             {"\x1bOF", 0x4F00, 0},
                             {"\x1b[5~", 0x4900, 0},
                             {"\x1b[6~", 0x5100, 0},
                             {"\x1b[2~", 0x5200, 0},
                             {"\x1b[3~", 0x5300, 0},
                             {"\x1bOP", 0x3B00, 0},
                             {"\x1bOQ", 0x3C00, 0},
                             {"\x1bOR", 0x3D00, 0},
                             {"\x1bOS", 0x3E00, 0},
                             {"\x1b[15~", 0x3F00, 0},
                             {"\x1b[17~", 0x4000, 0},
                             {"\x1b[18~", 0x4100, 0},
                             {"\x1b[19~", 0x4200, 0},
                             {"\x1b[20~", 0x4300, 0},
                             {"\x1b[21~", 0x4400, 0},
                             {"\x1b[1;2P", 0x5400, shift},
                             {"\x1b[1;5P", 0x5E00, ctrl},
                             {"\x1b[1;3P", 0x6800, alt},
                             {"\x1b[1;2S", 0x5700, shift},
                             {"\x1b[15;2~", 0x5800, shift},
                             {"\x1b[21;5~", 0x6700, ctrl},
                             {"\x1b[21;3~", 0x7100, alt},
                             {"\x1b[1;7P", 0x6800, ctrl | alt}, // Alt wins, as in the BIOS
                             {"\x1bO2P", 0x5400, shift},        // older xterms
                             {"\x1b[1;5A", 0x8D00, ctrl},
                             {"\x1b[1;5D", 0x7300, ctrl},
                             {"\x1b[1;3C", 0x9D00, alt},
                             {"\x1b[1;2B", 0x5000, shift},
                             {"\x1b[1;5H", 0x7700, ctrl},
                             {"\x1b[5;5~", 0x8400, ctrl},
                             {"\x1b[3;5~", 0x9300, ctrl},
                             {"\x1b[Z", 0x0F00, shift},
                             {"\t", 0x0F09, 0},
                             {"\r", 0x1C0D, 0},
                             {"\x7f", 0x0E08, 0},
                             {"\b", 0x0E08, 0},
                             {"\x1bx", 0x2D00, alt},
                             {"\x1bX", 0x2D00, alt | shift},
                             {"\x1b"
                              "1",
                              0x7800, alt},
                             {"\x1b=", 0x8300, alt},
                             {"\x1b\x7f", 0x0E00, alt},
                             {"\x18", 0x2D18, ctrl},
                             {"\x01", 0x1E01, ctrl},
                             {"\x1a", 0x2C1A, ctrl},
                             {std::string_view("\0", 1), 0x0300, ctrl},
                             {"\x1d", 0x1B1D, ctrl},
                             {"a", 0x1E61, 0},
                             {"A", 0x1E41, shift},
                             {"1", 0x0231, 0},
                             {"!", 0x0221, shift},
                             {" ", 0x3920, 0},
                             {"~", 0x297E, shift},
                             {"\x1b[27;5;9~", 0x9400, ctrl}, // modifyOtherKeys: Ctrl-Tab
                             {"\x1b[27;3;120~", 0x2D00, alt},
                             {"\x1b[120;5u", 0x2D18, ctrl}, // the CSI u form
                             {"\x1b[13;3u", 0x1C00, alt},
                         });
}

// Home and End arrive here as the numbers 1 and 4. Keypad keys in application mode give the codes
// of the main keys with the same character: keypad 1 is 0x0231 like the typed digit, and keypad +
// comes with Shift, as on the main block.
TEST(key_decoder, tmux_and_screen) {
    expect_keys(
        "tmux",
        {
            {"\x1b[A", 0x4800, 0},         {"\x1bOA", 0x4800, 0},       {"\x1b[1~", 0x4700, 0},
            {"\x1b[4~", 0x4F00, 0},        {"\x1b[2~", 0x5200, 0},      {"\x1b[3~", 0x5300, 0},
            {"\x1b[5~", 0x4900, 0},        {"\x1b[6~", 0x5100, 0},      {"\x1bOP", 0x3B00, 0},
            {"\x1bOS", 0x3E00, 0},         {"\x1b[15~", 0x3F00, 0},     {"\x1b[21~", 0x4400, 0},
            {"\x1b[1;2P", 0x5400, shift},  {"\x1b[1;5Q", 0x5F00, ctrl}, {"\x1b[1;3R", 0x6A00, alt},
            {"\x1b[17;2~", 0x5900, shift}, {"\x1b[1;5B", 0x9100, ctrl}, {"\x1b[1;3A", 0x9800, alt},
            {"\x1b[4;3~", 0x9F00, alt},    {"\x1b[Z", 0x0F00, shift},   {"\x1bq", 0x1000, alt},
            {"\x11", 0x1011, ctrl},        {"\x1bOM", 0x1C0D, 0}, // keypad Enter
            {"\x1bOq", 0x0231, 0},                                // application keypad 1
            {"\x1bOk", 0x0D2B, shift},                            // keypad +
        });
}

// F1 to F5 have a second bracket, so that bracket must not end the sequence: ESC[[A is F1, while
// ESC[A is Up. Numbers from 25 on stand for shifted function keys, with 25 as Shift-F3 and 34 as
// Shift-F10; 23 is reported without Shift.
TEST(key_decoder, linux_console) {
    expect_keys("linux", {
                             {"\x1b[[A", 0x3B00, 0},
                             {"\x1b[[B", 0x3C00, 0},
                             {"\x1b[[C", 0x3D00, 0},
                             {"\x1b[[D", 0x3E00, 0},
                             {"\x1b[[E", 0x3F00, 0},
                             {"\x1b[17~", 0x4000, 0},
                             {"\x1b[21~", 0x4400, 0},
                             {"\x1b[23~", 0x8500, 0}, // F11, also Shift-F1
                             {"\x1b[25~", 0x5600, shift},
                             {"\x1b[34~", 0x5D00, shift},
                             {"\x1b[1~", 0x4700, 0},
                             {"\x1b[4~", 0x4F00, 0},
                             {"\x1b[G", 0x4C00, 0},
                             {"\x1b[A", 0x4800, 0},
                             {"\x7f", 0x0E08, 0},
                             {"\x1bx", 0x2D00, alt},
                         });
}

// The last byte carries the modifier: ~ for none, $ for Shift, ^ for Ctrl and @ for both. Arrows
// use small letters instead, after [ for Shift and after O for Ctrl, and Alt puts one more ESC in
// front. With Ctrl and Shift together Ctrl picks the code: ESC[25^ is 0x6000, the code of Ctrl-F3.
TEST(key_decoder, rxvt) {
    expect_keys("rxvt", {
                            {"\x1b[11~", 0x3B00, 0},     {"\x1b[14~", 0x3E00, 0},
                            {"\x1b[11^", 0x5E00, ctrl},  {"\x1b[21^", 0x6700, ctrl},
                            {"\x1b[25~", 0x5600, shift}, {"\x1b[25^", 0x6000, ctrl | shift},
                            {"\x1b[7~", 0x4700, 0},      {"\x1b[8~", 0x4F00, 0},
                            {"\x1b[7^", 0x7700, ctrl},   {"\x1b[2^", 0x9200, ctrl},
                            {"\x1b[3$", 0x5300, shift},  {"\x1b[5@", 0x8400, ctrl | shift},
                            {"\x1b[a", 0x4800, shift},   {"\x1b[d", 0x4B00, shift},
                            {"\x1bOa", 0x8D00, ctrl},    {"\x1bOc", 0x7400, ctrl},
                            {"\x1b\x1b[A", 0x9800, alt}, {"\x1b\x1b[5~", 0x9900, alt},
                            {"\x1b\x1bOP", 0x6800, alt}, {"\x1b[Z", 0x0F00, shift},
                        });
}

// Scan code 0 keeps such a character apart from a key with the same low byte: ☺ is 0x0001 without
// modifiers, while Ctrl-A in the xterm table is 0x1E01.
TEST(key_decoder, typed_utf8_becomes_code_page_437_with_scan_code_0) {
    expect_keys("a UTF-8 terminal", {
                                        {"\xc3\xa9", 0x0082, 0},     // é
                                        {"\xc3\x9c", 0x009A, 0},     // Ü
                                        {"\xe2\x96\x91", 0x00B0, 0}, // ░
                                        {"\xcf\x80", 0x00E3, 0},     // π
                                        {"\xe2\x98\xba", 0x0001, 0}, // ☺
                                        {"\xe2\x8c\x82", 0x007F, 0}, // ⌂
                                    });
    // A character without a place in the code page gives no key at all, not a substitute.
    EXPECT_TRUE(decode("\xe2\x82\xac").empty()); // € is not in the code page
    // 0xff begins no UTF-8 character, so it is dropped at once instead of waiting for more bytes.
    EXPECT_TRUE(decode("\xff").empty());
    EXPECT_TRUE(decode("\xc3").empty()); // cut short
}

// Drops the modifiers; tests that compare through this say nothing about them.
std::vector<uint16_t> codes(const std::vector<key_event> &keys) {
    std::vector<uint16_t> result;
    for (const key_event &key : keys) {
        result.push_back(key.code);
    }
    return result;
}

// Mixes an xterm Up with a Linux console F1: the decoder is not told which terminal it reads, so
// the forms of all families must be told apart by their bytes alone.
TEST(key_decoder, keys_in_one_read_come_in_order) {
    EXPECT_EQ(codes(decode("ab\x1b[A\x1bx\r\x1b[[A\xc3\xa9")),
              (std::vector<uint16_t>{0x1E61, 0x3062, 0x4800, 0x2D00, 0x1C0D, 0x3B00, 0x0082}));
}

// An ESC may be the Esc key or the start of a sequence. Until the flush, incomplete() reports the
// open question and next() gives nothing; the flush settles it as Esc.
TEST(key_decoder, a_lone_esc_waits_until_nothing_more_comes) {
    key_decoder decoder;
    key_event key{};
    decoder.feed("\x1b");
    EXPECT_TRUE(decoder.incomplete());
    EXPECT_FALSE(decoder.next(key));
    decoder.flush();
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key.code, 0x011B);
    EXPECT_FALSE(decoder.incomplete());
}

// No flush here: the last byte must complete the key by itself.
TEST(key_decoder, a_sequence_split_across_reads_is_one_key) {
    for (const std::string_view sequence : {"\x1b[1;5A", "\x1b[[C", "\x1b\x1b[A", "\xe2\x96\x91"}) {
        SCOPED_TRACE(visible(sequence));
        key_decoder decoder;
        std::vector<key_event> keys;
        for (const char byte : sequence) {
            decoder.feed(std::string_view(&byte, 1));
            // Emptied after every byte, so a key given too early, such as an Esc after the first
            // byte, would show in the count.
            for (key_event key{}; decoder.next(key);) {
                keys.push_back(key);
            }
        }
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(codes(keys), codes(decode(sequence)));
    }
}

TEST(key_decoder, what_is_cut_short_or_unknown_is_read_as_well_as_it_can) {
    // Has a list of codes, as these inputs give none, one or two keys, which expect_keys cannot
    // state.
    struct case_t {
        std::string_view bytes;
        std::vector<uint16_t> codes;
    } cases[] = {
        {"\x1b\x1b", {0x011B, 0x011B}}, // Esc twice
        {"\x1b[", {0x1A00}},            // Alt-[
        {"\x1bO", {0x1800}},            // Alt-O
        {"\x1b[1;5", {}},               // a sequence that broke off
        {"\x1b[99~a", {0x1E61}},        // no key has that number
        {"\x1b[Ia", {0x1E61}},
        {"\x1b[24;1Ra",
         {0x1E61}}, // a cursor position report that came late              // a focus report
        {"\x1b[1\x1b[A", {0x4800}},         // a broken start, then a whole sequence
        {"\x1b\x1bx", {0x011B, 0x2D00}},    // Esc, then Alt-x
        {"\x1b\xc3\xa9", {0x011B, 0x0082}}, // Alt has no code with é
    };
    // The decode helper flushes, so input that breaks off is settled here: ESC[ alone becomes
    // Alt-[, but with parameters after it, it gives nothing. An unknown yet finished sequence is
    // swallowed up to its final byte, and the "a" behind it still counts.
    for (const case_t &c : cases) {
        SCOPED_TRACE(visible(c.bytes));
        EXPECT_EQ(codes(decode(c.bytes)), c.codes);
    }
}

TEST(key_decoder, an_endless_sequence_is_dropped_not_kept) {
    key_decoder decoder;
    decoder.feed("\x1b[" + std::string(200, '1'));
    // Past a certain length the decoder gives up waiting, though no final byte came; otherwise a
    // stream of digits would hold back every later key.
    EXPECT_FALSE(decoder.incomplete());
    decoder.feed("\r");
    key_event key{};
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key.code, 0x1C0D);
    // None of the 200 digits may turn up as typed keys.
    EXPECT_FALSE(decoder.next(key));
}

// A sequence longer than any key sends is dropped up to its final byte, whether the final
// byte comes in the same read or in a later one.
TEST(key_decoder, an_overlong_sequence_is_dropped_whole_however_it_is_read) {
    // "-" cannot end a sequence and "H" can, so everything through the "H" belongs to the dropped
    // sequence and only the "a" is a key.
    const std::string bytes = "\x1b[" + std::string(40, '-') + "Ha";
    EXPECT_EQ(codes(decode(bytes)), std::vector<uint16_t>{0x1E61});
    // Different piece sizes move the point where the sequence grows too long within a read. The 44
    // bytes go in as 44 reads at size 1, and as 16, 16 and 12 at size 16.
    for (size_t piece = 1; piece <= 16; ++piece) {
        SCOPED_TRACE(piece);
        key_decoder decoder;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            decoder.feed(std::string_view(bytes).substr(at, piece));
        }
        decoder.flush();
        std::vector<key_event> keys;
        for (key_event key{}; decoder.next(key);) {
            keys.push_back(key);
        }
        EXPECT_EQ(codes(keys), std::vector<uint16_t>{0x1E61});
    }
}

// A read that ends in ESC: the keys before it come at once, with their modifiers, and the
// ESC once nothing more comes.
TEST(key_decoder, keys_before_a_lone_esc_at_the_end_of_a_read_come_at_once) {
    key_decoder decoder;
    // Ctrl-Up, a plain x and an ESC that may still grow into a sequence.
    decoder.feed("\x1b[1;5Ax\x1b");
    key_event key{};
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key.code, 0x8D00);
    EXPECT_EQ(key.modifiers, ctrl);
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key.code, 0x2D78);
    // The Ctrl of the key before must not carry over, although both came in one read.
    EXPECT_EQ(key.modifiers, 0);
    EXPECT_FALSE(decoder.next(key));
    // Only the ESC is held back; the two keys were given without a flush.
    EXPECT_TRUE(decoder.incomplete());
    decoder.flush();
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key.code, 0x011B);
    EXPECT_FALSE(decoder.next(key));
}

} // namespace
