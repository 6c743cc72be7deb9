// The settings in the environment that say how the emulated PC maps onto the host
// (TEXTWIN_DRIVES, TEXTWIN_PRINTERS): lists of ";"-separated entries, read when the program
// first needs the PC (platform/dos/settings_check.h).
#ifndef PLATFORM_PC_SETTINGS_H
#define PLATFORM_PC_SETTINGS_H

#include <string>
#include <string_view>

namespace platform {

// A ";" separates the entries of a setting; one inside an entry is written twice, so that a
// directory such as "/home/u/a;b" reaches child processes as it is.
constexpr char setting_separator = ';';

// Takes the first entry off a setting, its doubled separators made single.
std::string next_entry(std::string_view &text);

// A setting that cannot be followed ends the program with status 1 and `why` on standard
// error, before it touches a file or the screen, its controls shown as "?" (the setting's
// value is quoted in it). An empty `why` goes on.
void end_if_unable_to_start(const std::string &why);

} // namespace platform

#endif
