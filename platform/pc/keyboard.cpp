// The BIOS keyboard: a queue of key codes filled from the front end, the shift flags, and
// the console input routines built on them.
#include "platform/pc/keyboard.h"

#include "platform/pc/console.h"
#include "platform/pc/front_end.h"
#include "platform/pc/key_names.h"
#include "platform/pc/power_on.h"

#include <deque>
#include <string>

namespace {

constexpr uint8_t backspace = KB_BACKSPACE & 0xff;
constexpr uint8_t carriage_return = KB_ENTER & 0xff;

struct keyboard_state {
    std::deque<platform::key_event> queue;
    uint8_t modifiers = 0;
    bool insert_on = false;
    // The scan code that `kb_getche` hands out after the 0 of a key without a character.
    int pending_scan = -1;
    // The rest of the current line of standard input, for line input.
    std::string line_rest;
};

keyboard_state &keyboard() {
    static keyboard_state state;
    return state;
}

// Takes keys from the front end into the queue. The Insert state toggles as the key
// arrives, as the BIOS toggles it when Ins is pressed.
bool fill_queue(bool wait) {
    auto &kb = keyboard();
    platform::front_end &front = platform::active_front_end();
    front.show();
    platform::key_event key{};
    bool got_any = false;
    while (front.next_key(key, wait && !got_any)) {
        if (key.code == KB_INS) {
            kb.insert_on = !kb.insert_on;
        }
        kb.queue.push_back(key);
        got_any = true;
    }
    return got_any;
}

// One line typed at the keyboard, echoed at the cursor; Backspace takes back a character.
std::string read_typed_line() {
    std::string line;
    for (;;) {
        const uint16_t code = kb_read_key();
        const auto c = static_cast<uint8_t>(code & 0xff);
        if (c == carriage_return) {
            con_write("\r\n", 2);
            return line;
        }
        if (c == backspace) {
            if (!line.empty()) {
                line.pop_back();
                con_write("\b \b", 3);
            }
        } else if (c >= 32) {
            line.push_back(static_cast<char>(c));
            con_put_char(c);
        }
    }
}

bool next_input_line(std::string &line) {
    platform::front_end &front = platform::active_front_end();
    if (front.stdin_is_keyboard()) {
        line = read_typed_line();
        return true;
    }
    front.show();
    return front.read_stdin_line(line);
}

} // namespace

extern "C" {

uint16_t kb_read_key(void) {
    auto &kb = keyboard();
    while (kb.queue.empty()) {
        fill_queue(true);
    }
    const platform::key_event key = kb.queue.front();
    kb.queue.pop_front();
    kb.modifiers = key.modifiers;
    return key.code;
}

int kb_key_waiting(void) {
    auto &kb = keyboard();
    if (kb.queue.empty()) {
        fill_queue(false);
    }
    return kb.queue.empty() ? 0 : 1;
}

uint8_t kb_shift_flags(void) {
    fill_queue(false);
    const auto &kb = keyboard();
    return static_cast<uint8_t>((kb.modifiers & ~KB_INSERT) | (kb.insert_on ? KB_INSERT : 0));
}

int kb_getche(void) {
    auto &kb = keyboard();
    int c;
    if (kb.pending_scan >= 0) {
        c = kb.pending_scan;
        kb.pending_scan = -1;
    } else {
        const uint16_t code = kb_read_key();
        c = code & 0xff;
        if (c == 0) {
            kb.pending_scan = code >> 8;
        }
    }
    con_put_char(c);
    return c;
}

int kb_scan_char(char *result) {
    if (!result) {
        return -1;
    }
    auto &kb = keyboard();
    for (;;) {
        const auto first = kb.line_rest.find_first_not_of(" \t\n\r\v\f");
        if (first != std::string::npos) {
            *result = kb.line_rest[first];
            kb.line_rest.erase(0, first + 1);
            return 1;
        }
        if (!next_input_line(kb.line_rest)) {
            kb.line_rest.clear();
            return -1;
        }
    }
}

} // extern "C"

namespace platform {

void reset_keyboard() {
    keyboard() = keyboard_state{};
}

} // namespace platform
