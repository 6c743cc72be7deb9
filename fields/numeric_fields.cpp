// Number and date fields over the line editor.
#include "fields/numeric_fields.h"

#include "fields/line_editor.h"
#include "platform/pc/console.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr int date_width = 8;
constexpr int date_parts = 3;

// A number type as a field edits it: the widest field, and the largest value, whose
// negative is also the smallest value a typed number may have.
struct number_type {
    int16_t widest;
    int64_t max;
};

constexpr number_type int16_field{5, std::numeric_limits<int16_t>::max()};
constexpr number_type int32_field{10, std::numeric_limits<int32_t>::max()};

int64_t power_of_ten(int exponent) {
    int64_t power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

// The values an n-position field can show: n digits, or a minus sign and n - 1 digits,
// and never more than the type holds.
bool field_shows(const number_type &type, int n, int64_t value) {
    const int64_t lowest = -(power_of_ten(n - 1) - 1);
    const int64_t highest = std::min(power_of_ten(n) - 1, type.max);
    return value >= lowest && value <= highest;
}

// Optional blanks, an optional sign, then decimal digits up to the first other character;
// no digits give 0. The value stops growing once it is past the range of every field, so
// that a long run of digits cannot overflow.
int64_t number_from_text(std::string_view text) {
    constexpr int64_t past_every_range = 100'000'000'000;
    size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') {
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value < past_every_range) {
            value = value * 10 + (text[at] - '0');
        }
    }
    return negative ? -value : value;
}

// Edits `value` as decimal text in an n-position field whose first position also takes
// the minus sign; on Enter `typed` is the accepted number.
int16_t edit_decimal(const number_type &type, int64_t value, int n, int16_t x, int16_t y,
                     int64_t &typed) {
    std::array<char, 12> field_template{};
    std::array<char, 12> mask{};
    std::array<char, 12> text{};
    const auto width = static_cast<size_t>(n);
    std::memset(field_template.data(), ' ', width);
    mask[0] = '#';
    std::memset(mask.data() + 1, '9', width - 1);
    std::snprintf(text.data(), text.size(), "%lld", static_cast<long long>(value));
    const int16_t result = edit_line(text.data(), field_template.data(), mask.data(), x, y, 1, 1);
    if (result != FIELD_ACCEPTED) {
        return result;
    }
    typed = number_from_text(text.data());
    if (typed < -type.max || typed > type.max) {
        return FIELD_TOO_BIG;
    }
    return FIELD_ACCEPTED;
}

template <typename Number>
int16_t edit_number(Number *number, const number_type &type, int16_t n, int16_t x, int16_t y) {
    if (!number || n < 1 || n > type.widest) {
        return FIELD_REFUSED;
    }
    if (!field_shows(type, n, *number)) {
        *number = 0;
    }
    int64_t typed = 0;
    const int16_t result = edit_decimal(type, *number, n, x, y, typed);
    if (result == FIELD_ACCEPTED) {
        *number = static_cast<Number>(typed);
    }
    return result;
}

int shown_part(int16_t part) {
    return part < 0 || part > 99 ? 0 : part;
}

// Each run of characters between slashes, in order, goes into the next part; parts without
// a run keep their values.
void store_parts(std::string_view text, int16_t *parts) {
    for (int part = 0; part < date_parts; ++part) {
        const size_t start = text.find_first_not_of('/');
        if (start == std::string_view::npos) {
            return;
        }
        text.remove_prefix(start);
        const size_t end = std::min(text.find('/'), text.size());
        parts[part] = static_cast<int16_t>(number_from_text(text.substr(0, end)));
        text.remove_prefix(end);
    }
}

} // namespace

extern "C" {

int16_t edit_int(int16_t *number, int16_t n, int16_t x, int16_t y) {
    return edit_number(number, int16_field, n, x, y);
}

int16_t edit_long(int32_t *number, int16_t n, int16_t x, int16_t y) {
    return edit_number(number, int32_field, n, x, y);
}

int16_t edit_date(int16_t *parts, int16_t x, int16_t y) {
    if (!parts) {
        return FIELD_REFUSED;
    }
    // The parts as they are, cut to the field so that a part of three or more digits
    // cannot reach past it; the field's own text is printed over them at once.
    std::array<char, 24> as_they_are{};
    const int length = std::snprintf(as_they_are.data(), as_they_are.size(), "%2d/%2d/%2d",
                                     parts[0], parts[1], parts[2]);
    con_move_cursor(x, y);
    con_write(as_they_are.data(), std::min(length, date_width));

    std::array<char, 10> text{};
    std::snprintf(text.data(), text.size(), "%02d/%02d/%02d", shown_part(parts[0]),
                  shown_part(parts[1]), shown_part(parts[2]));
    const int16_t result = edit_line(text.data(), "  /  /  ", "99 99 99", x, y, 0, 1);
    if (result == FIELD_ACCEPTED) {
        store_parts(text.data(), parts);
    }
    return result;
}

} // extern "C"
