// What the fuzz targets on the headless front end share: a scratch directory mapped as
// drive C: for the files they make, a screen patterned so that a target can tell which cells
// a call wrote, the open descriptors, and the check that stops a run on a broken rule.
#ifndef TESTS_FUZZ_FUZZ_HARNESS_H
#define TESTS_FUZZ_FUZZ_HARNESS_H

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

namespace fuzz {

// Ends the run with `what` on standard error when `condition` does not hold; libFuzzer
// keeps the input that did it.
void require(bool condition, const char *what);

// The C string that `bytes` makes: up to its first 0 byte.
inline std::string c_string(const std::string &bytes) {
    return bytes.c_str();
}

// A freshly switched-on PC (headless::reset) whose drive C: is the target's scratch
// directory, made at the first call (in TMPDIR, else /tmp) and removed when the target ends;
// one that a finding stops stays behind with the input that broke the run.
void start_pc();
// Writes `contents` into the file C:\NAME of the scratch directory.
void write_file(const char *name, std::string_view contents);
// The scratch directory's host path, and a directory made in it.
const std::string &scratch_root();
void make_directory(const char *name);
// The host mode bits of that file, and its removal.
void set_mode(const char *name, unsigned mode);
void remove_file(const char *name);

// Fills every cell with a character and attribute of its own (none 0 and none a blank).
void fill_screen_with_pattern();
// Whether every cell outside the rectangle (screen columns and rows, 1-based, inclusive)
// still holds the pattern.
bool pattern_kept_outside(int left, int top, int right, int bottom);

// Types the rest of `input` as PC keys, each with its modifiers, and then Enter, so that an
// editor always gets a key that ends it.
void type_keys_then_enter(FuzzedDataProvider &input);

// The descriptors the process holds open.
int open_descriptors();

} // namespace fuzz

#endif
