// What the fields share inside the folder: working buffers on the platform heap, and the
// character tests of their mask classes.
#ifndef FIELDS_FIELD_PARTS_H
#define FIELDS_FIELD_PARTS_H

#include "platform/dos/dos.h"
#include "platform/pc/key_names.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fields {

// A working buffer of a call, freed when the call returns, whichever way it returns.
class heap_block {
  public:
    explicit heap_block(size_t size) : block_(dos_alloc(size)) {}
    heap_block(const heap_block &) = delete;
    heap_block &operator=(const heap_block &) = delete;
    ~heap_block() { dos_free(block_); }
    void *get() const { return block_; }

  private:
    void *block_;
};

// The characters of the keys that edit and end a field, whatever their scan codes.
constexpr uint8_t backspace = KB_BACKSPACE & 0xff;
constexpr uint8_t enter = KB_ENTER & 0xff;
constexpr uint8_t escape = KB_ESC & 0xff;

inline bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
inline bool is_upper(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}
inline bool is_lower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
inline bool is_letter(uint8_t c) {
    return is_upper(c) || is_lower(c);
}
inline bool is_one_of(uint8_t c, std::string_view set) {
    return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}
inline uint8_t to_upper(uint8_t c) {
    return is_lower(c) ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
inline uint8_t to_lower(uint8_t c) {
    return is_upper(c) ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}
// How a typed character is stored at a position of `mask`: the "u" and "l" classes store
// letters in their case.
inline uint8_t stored_as(char mask, uint8_t c) {
    if (mask == 'u') {
        return to_upper(c);
    }
    if (mask == 'l') {
        return to_lower(c);
    }
    return c;
}

} // namespace fields

#endif
