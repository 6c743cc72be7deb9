#include "platform/terminal/key_decoder.h"

#include "platform/pc/code_page_437.h"
#include "platform/pc/key_codes.h"
#include "platform/pc/keyboard.h"

#include <array>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

namespace {

constexpr char esc = '\x1b';
constexpr uint8_t shift = KB_LEFT_SHIFT;
// Longest escape sequence taken as a key; anything longer is dropped unread.
constexpr size_t longest_sequence = 32;

// A key as the terminal names it, before it becomes a BIOS code.
struct press {
    enum kind_t : uint8_t { named, typed, symbol } kind;
    named_key key;     // for `named`
    uint8_t character; // ASCII for `typed`, code page 437 for `symbol`
    uint8_t modifiers;
};

press named_press(named_key key, uint8_t modifiers = 0) {
    return {press::named, key, 0, modifiers};
}
press character_press(uint8_t c, uint8_t modifiers = 0) {
    return {press::typed, named_key::escape, c, modifiers};
}

key_event to_event(const press &p) {
    uint8_t modifiers = p.modifiers;
    uint16_t code = 0;
    switch (p.kind) {
    case press::named:
        code = bios_code_for_key(p.key, modifiers);
        break;
    case press::symbol:
        code = p.character; // a character no key types: scan code 0
        break;
    case press::typed:
        if (modifiers & KB_ALT) {
            code = bios_alt_code_for_char(p.character);
        } else if (modifiers & KB_CTRL) {
            code = bios_ctrl_code_for_char(p.character);
        }
        if (code == 0) {
            code = bios_code_for_char(p.character);
        }
        if (typed_with_shift(p.character)) {
            modifiers |= shift;
        }
        break;
    }
    return {code, modifiers};
}

// What the bytes at the front of the input are. `overlong` is the start of a sequence
// longer than any key sends whose final byte has not come yet: its bytes are dropped, and
// so are the rest of it and its final byte as they come.
struct outcome {
    enum kind_t : uint8_t { key, skip, overlong, need_more } kind;
    size_t length; // bytes taken, for `key`, `skip` and `overlong`
    press pressed;
};

outcome need_more() {
    return {outcome::need_more, 0, {}};
}
outcome skip(size_t length) {
    return {outcome::skip, length, {}};
}
outcome overlong(size_t length) {
    return {outcome::overlong, length, {}};
}
outcome key(size_t length, press pressed) {
    return {outcome::key, length, pressed};
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t modifiers_of_parameter(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    uint8_t modifiers = 0;
    if (bits & 1) {
        modifiers |= shift;
    }
    if (bits & (2 | 8)) {
        modifiers |= KB_ALT;
    }
    if (bits & 4) {
        modifiers |= KB_CTRL;
    }
    return modifiers;
}

// A control byte as the key that sends it.
press control_press(uint8_t c) {
    switch (c) {
    case 8:
    case 127:
        return named_press(named_key::backspace);
    case 9:
        return named_press(named_key::tab);
    case 13:
        return named_press(named_key::enter);
    case 10:
        return named_press(named_key::enter, KB_CTRL);
    case 27:
        return named_press(named_key::escape);
    case 0:
        return character_press('2', KB_CTRL);
    default:
        break;
    }
    if (c <= 26) {
        return character_press(static_cast<uint8_t>('a' + c - 1), KB_CTRL);
    }
    constexpr std::string_view keys_28_to_31 = "\\]6-";
    return character_press(static_cast<uint8_t>(keys_28_to_31[c - 28]), KB_CTRL);
}

// The key of a character code in a sequence that reports a key and its modifiers
// (modifyOtherKeys and the CSI u form).
std::optional<press> coded_press(int c, uint8_t modifiers) {
    switch (c) {
    case 9:
        return named_press(named_key::tab, modifiers);
    case 13:
        return named_press(named_key::enter, modifiers);
    case 27:
        return named_press(named_key::escape, modifiers);
    case 8:
    case 127:
        return named_press(named_key::backspace, modifiers);
    default:
        break;
    }
    if (c >= 32 && c < 127) {
        return character_press(static_cast<uint8_t>(c), modifiers);
    }
    return std::nullopt;
}

// Keys named by the final byte of a CSI or SS3 sequence, with the modifiers that byte
// itself implies (rxvt's lower-case arrows).
struct final_key {
    char final;
    named_key key;
    uint8_t modifiers;
};

// The final bytes that CSI and SS3 sequences share, then those of each alone.
constexpr std::array<final_key, 11> shared_finals{{
    {'A', named_key::up, 0},
    {'B', named_key::down, 0},
    {'C', named_key::right, 0},
    {'D', named_key::left, 0},
    {'H', named_key::home, 0},
    {'F', named_key::end, 0},
    {'E', named_key::keypad_5, 0},
    {'P', named_key::f1, 0},
    {'Q', named_key::f2, 0},
    {'R', named_key::f3, 0},
    {'S', named_key::f4, 0},
}};

constexpr std::array<final_key, 6> csi_finals{{
    {'Z', named_key::tab, shift},
    {'a', named_key::up, shift},
    {'b', named_key::down, shift},
    {'c', named_key::right, shift},
    {'d', named_key::left, shift},
    {'G', named_key::keypad_5, 0}, // the Linux console's keypad 5
}};

constexpr std::array<final_key, 5> ss3_finals{{
    {'M', named_key::enter, 0},
    {'a', named_key::up, KB_CTRL},
    {'b', named_key::down, KB_CTRL},
    {'c', named_key::right, KB_CTRL},
    {'d', named_key::left, KB_CTRL},
}};

// The keys of ESC [ n ~ by n; rxvt and the Linux console send F13 to F20 for Shift-F3 to
// Shift-F10.
struct numbered_key {
    int number;
    named_key key;
    uint8_t modifiers;
};

constexpr std::array<numbered_key, 28> tilde_keys{{
    {1, named_key::home, 0},     {2, named_key::insert, 0},  {3, named_key::del, 0},
    {4, named_key::end, 0},      {5, named_key::page_up, 0}, {6, named_key::page_down, 0},
    {7, named_key::home, 0},     {8, named_key::end, 0},     {11, named_key::f1, 0},
    {12, named_key::f2, 0},      {13, named_key::f3, 0},     {14, named_key::f4, 0},
    {15, named_key::f5, 0},      {17, named_key::f6, 0},     {18, named_key::f7, 0},
    {19, named_key::f8, 0},      {20, named_key::f9, 0},     {21, named_key::f10, 0},
    {23, named_key::f11, 0},     {24, named_key::f12, 0},    {25, named_key::f3, shift},
    {26, named_key::f4, shift},  {28, named_key::f5, shift}, {29, named_key::f6, shift},
    {31, named_key::f7, shift},  {32, named_key::f8, shift}, {33, named_key::f9, shift},
    {34, named_key::f10, shift},
}};

// The application keypad of SS3 j to y, as the characters its keys type.
constexpr std::string_view keypad_finals = "jklmnopqrstuvwxy";
constexpr std::string_view keypad_characters = "*+,-./0123456789";

template <size_t n> const final_key *find_in(const std::array<final_key, n> &table, char c) {
    for (const final_key &entry : table) {
        if (entry.final == c) {
            return &entry;
        }
    }
    return nullptr;
}

// The key of a final byte: the introducer's own table first, then the shared one.
template <size_t n> const final_key *find_final(const std::array<final_key, n> &own, char c) {
    const final_key *entry = find_in(own, c);
    return entry ? entry : find_in(shared_finals, c);
}

// The parameters of a sequence: numbers separated by ';' (sub-parameters after ':' are
// ignored); an empty one is 0.
std::vector<int> parameters_of(std::string_view text) {
    std::vector<int> numbers{0};
    bool in_sub_parameter = false;
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(0);
            in_sub_parameter = false;
        } else if (c == ':') {
            in_sub_parameter = true;
        } else if (c >= '0' && c <= '9' && !in_sub_parameter && numbers.back() < 10000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

int parameter(const std::vector<int> &numbers, size_t index) {
    return index < numbers.size() ? numbers[index] : 0;
}

// rxvt ends sequences with '$', which ECMA-48 counts as an intermediate byte; no key
// sequence uses it as one.
bool is_final_byte(uint8_t c) {
    return c == '$' || (c >= 0x40 && c <= 0x7E);
}

// The end of the sequence whose parameters start at `from`: the index of its final byte,
// or none when the input ends first. A byte that belongs in no sequence, or a sequence
// longer than any key sends, makes it malformed: `malformed` is set and the index is where
// the bytes to drop end.
std::optional<size_t> sequence_end(std::string_view in, size_t from, bool &malformed) {
    malformed = false;
    for (size_t i = from; i < in.size(); ++i) {
        const auto c = static_cast<uint8_t>(in[i]);
        if (is_final_byte(c)) {
            // A sequence longer than any key sends is dropped with its final byte.
            malformed = i >= longest_sequence;
            return malformed ? i + 1 : i;
        }
        if (c < 0x20 || c > 0x7E) {
            malformed = true;
            return i;
        }
    }
    return std::nullopt;
}

// A sequence of ESC [ or ESC O cut out of the input: its length, final byte and numbers.
struct sequence {
    size_t length;
    char final;
    std::vector<int> numbers;
};

// Cuts out the sequence that `in` starts with; or, when the input ends inside it or it is
// malformed, the outcome of that instead.
std::variant<sequence, outcome> cut_sequence(std::string_view in) {
    bool malformed = false;
    const auto end = sequence_end(in, 2, malformed);
    if (!end) {
        return in.size() > longest_sequence ? overlong(in.size()) : need_more();
    }
    if (malformed) {
        return skip(*end);
    }
    return sequence{*end + 1, in[*end], parameters_of(in.substr(2, *end - 2))};
}

outcome decode_tilde(size_t length, const std::vector<int> &numbers, char final) {
    const int number = parameter(numbers, 0);
    uint8_t modifiers = 0;
    switch (final) {
    case '~':
        modifiers = modifiers_of_parameter(parameter(numbers, 1));
        break;
    case '^':
        modifiers = KB_CTRL;
        break;
    case '$':
        modifiers = shift;
        break;
    default: // '@'
        modifiers = KB_CTRL | shift;
        break;
    }
    if (number == 27 && final == '~') { // modifyOtherKeys: ESC [27;modifiers;code~
        const auto pressed =
            coded_press(parameter(numbers, 2), modifiers_of_parameter(parameter(numbers, 1)));
        return pressed ? key(length, *pressed) : skip(length);
    }
    for (const numbered_key &entry : tilde_keys) {
        if (entry.number == number) {
            return key(length, named_press(entry.key, entry.modifiers | modifiers));
        }
    }
    return skip(length);
}

// ESC [ ...: the input starts with ESC [.
outcome decode_csi(std::string_view in) {
    if (in.size() > 2 && in[2] == '[') { // the Linux console's F1 to F5: ESC [[A to ESC [[E
        if (in.size() < 4) {
            return need_more();
        }
        if (in[3] >= 'A' && in[3] <= 'E') {
            return key(4, named_press(static_cast<named_key>(static_cast<int>(named_key::f1) +
                                                             (in[3] - 'A'))));
        }
        return skip(4);
    }
    const auto cut = cut_sequence(in);
    if (const outcome *early = std::get_if<outcome>(&cut)) {
        return *early;
    }
    const auto &[length, final, numbers] = std::get<sequence>(cut);
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        return decode_tilde(length, numbers, final);
    }
    if (final == 'u') { // ESC [ code ; modifiers u
        const auto pressed =
            coded_press(parameter(numbers, 0), modifiers_of_parameter(parameter(numbers, 1)));
        return pressed ? key(length, *pressed) : skip(length);
    }
    // These keys put 1 first when they carry modifiers (ESC [1;5A); another first number is
    // a report, such as a late cursor position report (ESC [24;1R), not a key.
    const final_key *entry = find_final(csi_finals, final);
    if (entry && parameter(numbers, 0) <= 1) {
        return key(length, named_press(entry->key, entry->modifiers | modifiers_of_parameter(
                                                                          parameter(numbers, 1))));
    }
    return skip(length); // focus reports and whatever else no key sends
}

// ESC O ...: the input starts with ESC O. Old xterms put the modifier right after the O
// (ESC O5P), others in the second parameter (ESC O1;5P).
outcome decode_ss3(std::string_view in) {
    const auto cut = cut_sequence(in);
    if (const outcome *early = std::get_if<outcome>(&cut)) {
        return *early;
    }
    const auto &[length, final, numbers] = std::get<sequence>(cut);
    const uint8_t modifiers =
        modifiers_of_parameter(numbers.size() > 1 ? parameter(numbers, 1) : parameter(numbers, 0));
    if (const final_key *entry = find_final(ss3_finals, final)) {
        return key(length, named_press(entry->key, entry->modifiers | modifiers));
    }
    if (const auto at = keypad_finals.find(final); at != std::string_view::npos) {
        return key(length, character_press(static_cast<uint8_t>(keypad_characters[at])));
    }
    return skip(length);
}

outcome decode(std::string_view in, bool at_end);

// ESC and what follows it: a sequence, or a key pressed with Alt.
outcome decode_escape(std::string_view in, bool at_end) {
    if (in.size() == 1) {
        return at_end ? key(1, named_press(named_key::escape)) : need_more();
    }
    const auto next = static_cast<uint8_t>(in[1]);
    if (next == '[' || next == 'O') {
        const outcome sequence = next == '[' ? decode_csi(in) : decode_ss3(in);
        if (sequence.kind != outcome::need_more || !at_end) {
            return sequence;
        }
        // Cut short: ESC [ and ESC O alone are Alt-[ and Alt-O; a longer start is dropped.
        return in.size() == 2 ? key(2, character_press(next, KB_ALT)) : skip(in.size());
    }
    if (next == esc) { // rxvt's Alt with a key that sends a sequence: ESC ESC [A
        if (in.size() == 2 && !at_end) {
            return need_more();
        }
        if (in.size() > 2 && (in[2] == '[' || in[2] == 'O')) {
            outcome sequence = decode(in.substr(1), at_end);
            if (sequence.kind == outcome::key && sequence.length > 2) {
                sequence.length += 1;
                sequence.pressed.modifiers |= KB_ALT;
                return sequence;
            }
            if (sequence.kind == outcome::need_more) {
                return sequence;
            }
        }
        return key(1, named_press(named_key::escape)); // Esc, then the next key afresh
    }
    if (next >= 0x20 && next < 0x7F) {
        return key(2, character_press(next, KB_ALT));
    }
    if (next < 0x20 || next == 0x7F) {
        press pressed = control_press(next);
        pressed.modifiers |= KB_ALT;
        return key(2, pressed);
    }
    return key(1, named_press(named_key::escape)); // Alt has no code with this character
}

// One UTF-8 character, as the code page 437 character that shows it.
outcome decode_utf8(std::string_view in) {
    const auto lead = static_cast<uint8_t>(in[0]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8) {
        return skip(1);
    }
    char32_t code_point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= in.size()) {
            return need_more();
        }
        const auto continuation = static_cast<uint8_t>(in[i]);
        if ((continuation & 0xC0) != 0x80) {
            return skip(i);
        }
        code_point = code_point << 6 | (continuation & 0x3F);
    }
    const auto c = cp437_from_unicode(code_point);
    if (!c) {
        return skip(length);
    }
    return key(length,
               *c >= 0x20 && *c < 0x7F ? character_press(*c) : press{press::symbol, {}, *c, 0});
}

outcome decode(std::string_view in, bool at_end) {
    const auto first = static_cast<uint8_t>(in[0]);
    if (first == esc) {
        return decode_escape(in, at_end);
    }
    if (first < 0x20 || first == 0x7F) {
        return key(1, control_press(first));
    }
    if (first < 0x80) {
        return key(1, character_press(first));
    }
    const outcome character = decode_utf8(in);
    return character.kind == outcome::need_more && at_end ? skip(in.size()) : character;
}

} // namespace

// The bytes at the front of `in` that still belong to the sequence being dropped: its
// parameter and intermediate bytes and its final byte, which ends the dropping. A byte that
// belongs in no sequence ends it too, and is read afresh.
size_t key_decoder::rest_of_dropped_sequence(std::string_view in) {
    size_t length = 0;
    while (length < in.size()) {
        const auto c = static_cast<uint8_t>(in[length]);
        if (c < 0x20 || c > 0x7E) {
            dropping_sequence_ = false;
            return length;
        }
        ++length;
        if (is_final_byte(c)) {
            dropping_sequence_ = false;
            return length;
        }
    }
    return length;
}

void key_decoder::feed(std::string_view bytes) {
    pending_ += bytes;
    decode(false);
}

void key_decoder::flush() {
    decode(true);
    dropping_sequence_ = false;
}

bool key_decoder::next(key_event &key) {
    if (keys_.empty()) {
        return false;
    }
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void key_decoder::decode(bool at_end) {
    size_t taken = 0;
    while (taken < pending_.size()) {
        if (dropping_sequence_) {
            taken += rest_of_dropped_sequence(std::string_view(pending_).substr(taken));
            continue;
        }
        const outcome result = platform::decode(std::string_view(pending_).substr(taken), at_end);
        if (result.kind == outcome::need_more) {
            break;
        }
        if (result.kind == outcome::key) {
            keys_.push_back(to_event(result.pressed));
        }
        dropping_sequence_ = result.kind == outcome::overlong;
        taken += result.length;
    }
    pending_.erase(0, taken);
}

} // namespace platform
