// Turns the bytes a terminal sends for keys into BIOS key codes of the US layout.
//
// The decoder knows the sequences of the terminals it meets itself, in a table, rather
// than asking terminfo through ncurses: the programs do not depend on a terminal
// description being installed and right (tmux and screen panes, a TERM carried over ssh,
// a TERM that names the wrong terminal are all common), the few families in use (xterm and
// its descendants, tmux and screen, the Linux console, rxvt) do not overlap in the
// sequences that matter, so one table reads them all at once, and terminfo has no entries
// at all for most modified keys (Ctrl-F1, Alt-Left). The table is tested byte for byte.
//
// What it understands: CSI and SS3 sequences with xterm's modifier parameter (ESC [1;5A is
// Ctrl-Up), the Linux console's ESC [[A to ESC [[E for F1 to F5, rxvt's ESC [2^ (Ctrl),
// ESC [2$ (Shift), ESC [2@ (Ctrl-Shift), ESC [a (Shift-Up), ESC Oa (Ctrl-Up) and ESC ESC [A
// (Alt-Up), xterm's modifyOtherKeys (ESC [27;5;120~) and the CSI u form (ESC [120;5u), ESC
// followed by a key as that key with Alt, control bytes as Ctrl-keys (8 and 127 both as
// Backspace), ASCII with the scan code of its key, and UTF-8 mapped to code page 437.
// Sequences it does not know are dropped whole. Shift-F1 and Shift-F2 of rxvt and the Linux
// console arrive as F11 and F12, which those terminals send for both.
#ifndef PLATFORM_TERMINAL_KEY_DECODER_H
#define PLATFORM_TERMINAL_KEY_DECODER_H

#include "platform/pc/front_end.h"

#include <deque>
#include <string>
#include <string_view>

namespace platform {

class key_decoder {
  public:
    // Takes bytes as the terminal sent them; each key they complete becomes available.
    void feed(std::string_view bytes);
    // The next key decoded, in the order the keys were typed; false when none is there.
    bool next(key_event &key);
    // Whether bytes are waiting that may still grow into a key: a lone ESC, the start of
    // an escape sequence or of a UTF-8 character.
    bool incomplete() const { return !pending_.empty(); }
    // No more bytes follow soon: what waits is decoded as it stands. A lone ESC is the Esc
    // key, ESC [ is Alt-[, a sequence cut short is dropped.
    void flush();
    // Drops every key and byte that waits: keys typed while the program could not be seen.
    void discard() {
        pending_.clear();
        keys_.clear();
    }

  private:
    void decode(bool at_end);
    size_t rest_of_dropped_sequence(std::string_view in);

    std::string pending_;
    std::deque<key_event> keys_;
    // A sequence longer than any key sends is being dropped as its bytes come.
    bool dropping_sequence_ = false;
};

} // namespace platform

#endif
