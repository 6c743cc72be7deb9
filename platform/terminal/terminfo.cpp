/*
 * Chooses a terminal_description in three ways: a refusal at once, a fixed set of capabilities, or
 * answers read from the terminfo library, after which the caller's list of switches may take
 * capabilities away. The library keeps one current terminal as shared state, so load_description
 * must succeed before the lookups, and release_description comes after the last of them. The small
 * wrappers around the library are declared first and defined at the end, below term.h. A filled
 * refusal ends the work early, and no switches are applied then.
 */
#include "platform/terminal/terminfo.h"

#include <array>
#include <string>

namespace platform {

namespace {

// The terminfo library's calls, defined at the end of this file: term.h names every
// capability as a macro, which must not meet the names above it.
// Loaded, or not: a printing terminal, or one the database does not know (or names only a
// kind, such as "unknown").
enum class loaded { yes, printing_terminal, not_known };
loaded load_description(const char *term);
int flag_of(const char *name);
// The pointer belongs to the loaded description: copy the text before release_description.
const char *string_capability(const char *name);
int number_of(const char *name);
void release_description();

// The capabilities that TEXTWIN_TERMINAL_OFF can switch off, and what that takes away.
struct switch_off {
    std::string_view name;
    // A plain function pointer, to which lambdas without captures convert, so the table can be
    // constexpr.
    void (*apply)(terminal_capabilities &);
};
// The table serves both the lookup in apply_switches and the list of names in its refusal, so a
// new entry reaches both. cup and am have no entry, so naming either is refused.
constexpr std::array switches{
    switch_off{"bce", [](terminal_capabilities &c) { c.erases_in_colour = false; }},
    switch_off{"ed", [](terminal_capabilities &c) { c.erase_display = false; }},
    switch_off{"el", [](terminal_capabilities &c) { c.erase_line = false; }},
    switch_off{"ech", [](terminal_capabilities &c) { c.erase_characters = false; }},
    switch_off{"hpa", [](terminal_capabilities &c) { c.column_address = false; }},
    switch_off{"rep", [](terminal_capabilities &c) { c.repeat = false; }},
    switch_off{"colors", [](terminal_capabilities &c) { c.colours = colour_depth::none; }},
    switch_off{"civis", [](terminal_capabilities &c) { c.cursor_visibility = false; }},
    switch_off{"Ss", [](terminal_capabilities &c) { c.cursor_styles = nullptr; }},
    switch_off{"smcup",
               [](terminal_capabilities &c) {
                   c.enter_alternate.clear();
                   c.leave_alternate.clear();
               }},
};

std::string names_of_switches() {
    std::string names;
    for (const switch_off &s : switches) {
        names += names.empty() ? "" : ", ";
        names += s.name;
    }
    return names;
}

// Applies the list of names; returns the refusal for a name that is none of them.
std::string apply_switches(std::string_view list, terminal_capabilities &capabilities) {
    // Each pass cuts one name off the front. "rep,,ech" gives "rep", an empty name that is
    // skipped, then "ech". Spaces are not trimmed and case counts, so " ech" or "ss" is refused.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (name.empty()) {
            continue;
        }
        bool known = false;
        for (const switch_off &s : switches) {
            if (s.name == name) {
                s.apply(capabilities);
                known = true;
            }
        }
        if (!known) {
            // Names before the unknown one have already been applied to the capabilities by now.
            return "TEXTWIN_TERMINAL_OFF names \"" + std::string(name) +
                   "\", which is none of the terminal's capabilities the program uses (" +
                   names_of_switches() + ").";
        }
    }
    return {};
}

bool has_string(const char *name) {
    const char *value = string_capability(name);
    // tigetstr gives null for a capability that is absent and -1 cast to a pointer for a name that
    // is no string capability. Both must be ruled out before the first character is read; an empty
    // string counts as absent.
    return value != nullptr && value != reinterpret_cast<const char *>(-1) && *value != '\0';
}

// A string capability without its padding ($<5>), which only slow terminals of old needed.
std::string string_of(const char *name) {
    if (!has_string(name)) {
        return {};
    }
    std::string value = string_capability(name);
    // In "ab$<5>c" pad is 2 and end is 5, so four characters go and "abc" stays. The search
    // resumes at pad, where the rest has moved up. A "$<" that is never closed takes everything
    // after it along.
    for (size_t pad = value.find("$<"); pad != std::string::npos; pad = value.find("$<", pad)) {
        const size_t end = value.find('>', pad);
        value.erase(pad, end == std::string::npos ? std::string::npos : end + 1 - pad);
    }
    return value;
}

bool has_flag(const char *name) {
    // tigetflag returns -1 for a name that is no boolean capability, which a plain conversion to
    // bool would take for true.
    return flag_of(name) > 0;
}

colour_depth depth_of(int colour_count) {
    // 256 colours count as sixteen and 8 to 15 as eight. tigetnum's negative answers for a missing
    // number end as none.
    if (colour_count >= 16) {
        return colour_depth::sixteen;
    }
    return colour_count >= 8 ? colour_depth::eight : colour_depth::none;
}

std::string cannot_move(const std::string &term) {
    return "The terminal TERM=" + term +
           " cannot move its cursor, and the program needs a terminal that can (cup) to show "
           "its screen: start it in one (TERM=xterm-256color, for one).";
}

// What the description of `term` offers; `found` false where the database has none.
terminal_description from_database(const std::string &term) {
    terminal_description description;
    const loaded result = load_description(term.c_str());
    if (result != loaded::yes) {
        // For a name not known the refusal stays empty, so the caller goes on with these
        // capabilities and still applies the switches.
        description.capabilities = careful_capabilities();
        if (result == loaded::printing_terminal) {
            description.refusal = cannot_move(term);
        }
        return description;
    }
    if (!has_string("cup")) {
        // No early return here: the rest is read all the same, so that release_description is
        // reached.
        description.refusal = cannot_move(term);
    }
    terminal_capabilities &c = description.capabilities;
    c.erases_in_colour = has_flag("bce");
    c.erase_display = has_string("ed");
    c.erase_line = has_string("el");
    c.erase_characters = has_string("ech");
    c.column_address = has_string("hpa");
    c.repeat = has_string("rep");
    // A colour count alone is not enough: without both setaf and setab the depth is none, whatever
    // the count.
    c.colours = has_string("setaf") && has_string("setab") ? depth_of(number_of("colors"))
                                                           : colour_depth::none;
    c.cursor_visibility = has_string("civis") && has_string("cnorm");
    // Ss serves as a sign of support; its own string is not used.
    c.cursor_styles = has_string("Ss") ? &xterm_cursor_styles : nullptr;
    c.autowrap = has_flag("am");
    // Taken as a pair or not at all, so an alternate screen is not entered without a way to leave
    // it. string_of copies the text, which must happen before the release below.
    if (has_string("smcup") && has_string("rmcup")) {
        c.enter_alternate = string_of("smcup");
        c.leave_alternate = string_of("rmcup");
    }
    release_description();
    return description;
}

} // namespace

terminal_description read_terminal_description(const char *term, std::string_view switched_off) {
    terminal_description description;
    // Tested before name is built, since a std::string must not be made from a null pointer.
    if (term == nullptr || *term == '\0') {
        description.refusal = "TERM is not set, so the kind of terminal is not known, and the "
                              "program needs one that can move its cursor (cup) to show its "
                              "screen: set TERM to the terminal's kind (TERM=xterm-256color, "
                              "for one).";
        return description;
    }
    const std::string name = term;
    if (name == "dumb") {
        description.refusal = cannot_move(name);
        return description;
    }
    description = name == "linux" ? terminal_description{linux_console_capabilities(), {}}
                                  : from_database(name);
    // The test keeps an earlier refusal: apply_switches returns an empty string on success, which
    // would overwrite it.
    if (description.refusal.empty()) {
        description.refusal = apply_switches(switched_off, description.capabilities);
    }
    return description;
}

} // namespace platform

#include <term.h>

namespace platform {
namespace {

// setupterm refuses a printing terminal (hc) with status 1, an unknown one with 0.
loaded load_description(const char *term) {
    // With a status pointer setupterm reports failure to the caller; given null it would print a
    // message and exit the program.
    int status = 0;
    if (::setupterm(term, -1, &status) == 0) {
        return loaded::yes;
    }
    return status == 1 ? loaded::printing_terminal : loaded::not_known;
}
int flag_of(const char *name) {
    return ::tigetflag(name);
}
const char *string_capability(const char *name) {
    return ::tigetstr(name);
}
int number_of(const char *name) {
    return ::tigetnum(name);
}
// Frees the terminal that setupterm made current, and with it the strings tigetstr pointed into.
void release_description() {
    ::del_curterm(cur_term);
}

} // namespace
} // namespace platform
