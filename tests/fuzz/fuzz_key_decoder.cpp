// Feeds arbitrary byte streams to the terminal key decoder, then flushes it: nothing may
// stay pending, every key must be one a PC keyboard sends (a code of the US layout's BIOS
// table, with no modifier bits but Shift, Ctrl and Alt), and the stream fed in pieces of any
// size must decode into the same keys as fed whole.
#include "platform/pc/keyboard.h"
#include "platform/terminal/key_decoder.h"
#include "tests/fuzz/pc_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using platform::key_decoder;
using platform::key_event;

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::vector<key_event> decoded(key_decoder &decoder) {
    decoder.flush();
    require(!decoder.incomplete(), "bytes pending after a flush");
    std::vector<key_event> keys;
    for (key_event key{}; decoder.next(key);) {
        keys.push_back(key);
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint16_t> &codes = fuzz::pc_key_codes();
    if (size == 0) {
        return 0;
    }
    // The first byte sets the size of the pieces, the rest is what the terminal sent.
    const size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);

    key_decoder whole;
    whole.feed(bytes);
    const std::vector<key_event> keys = decoded(whole);
    for (const key_event &key : keys) {
        require(std::binary_search(codes.begin(), codes.end(), key.code),
                "a key code no PC key gives");
        require((key.modifiers & ~(KB_LEFT_SHIFT | KB_RIGHT_SHIFT | KB_CTRL | KB_ALT)) == 0,
                "a modifier bit no key holds");
    }

    key_decoder pieces;
    std::vector<key_event> keys_of_pieces;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        pieces.feed(bytes.substr(at, piece));
        for (key_event key{}; pieces.next(key);) {
            keys_of_pieces.push_back(key);
        }
    }
    for (const key_event &key : decoded(pieces)) {
        keys_of_pieces.push_back(key);
    }
    require(keys_of_pieces.size() == keys.size(), "pieces decode into another number of keys");
    for (size_t k = 0; k < keys.size(); ++k) {
        require(keys[k].code == keys_of_pieces[k].code &&
                    keys[k].modifiers == keys_of_pieces[k].modifiers,
                "pieces decode into other keys");
    }
    return 0;
}
