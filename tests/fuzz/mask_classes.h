// What the masks of both field editors let into a field, as their headers describe the
// classes, written out afresh so that the fuzz targets judge the editors by their promise.
// The editors move characters between positions when one is inserted or deleted, so a
// character is judged by the classes of the whole mask, not by those of the position where
// it ends up.
#ifndef TESTS_FUZZ_MASK_CLASSES_H
#define TESTS_FUZZ_MASK_CLASSES_H

#include <cstdint>
#include <string_view>

namespace fuzz {

enum class editor { field, line };

// Whether a position of class `mask` takes `c` (at some position of the field).
bool class_takes(editor which, char mask, uint8_t c);

// Whether `c` may stand in a field of `mask`: some class of the mask takes it, or it is the
// blank of an empty position.
inline bool mask_takes(editor which, std::string_view mask, uint8_t c) {
    if (c == ' ') {
        return true;
    }
    for (const char m : mask) {
        if (class_takes(which, m, c)) {
            return true;
        }
    }
    return false;
}

} // namespace fuzz

#endif
