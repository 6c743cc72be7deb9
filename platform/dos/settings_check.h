// The settings that map the emulated PC onto the host (TEXTWIN_DRIVES, TEXTWIN_PRINTERS) are
// read when the program first needs the PC: its first DOS service or the start of its front
// end, whichever comes first. That is after main has answered --help and --version, so that
// those answer under any setting, and before a file or the screen is touched, so that a
// setting that cannot be followed ends the program with status 1 and its complaint on
// standard error having changed nothing.
#ifndef PLATFORM_DOS_SETTINGS_CHECK_H
#define PLATFORM_DOS_SETTINGS_CHECK_H

namespace platform {

// Reads and checks every setting, once, and sets COMSPEC, when the environment names
// none, to the interpreter beside the program, as DOS does at boot. The front end calls it
// before it starts, and so do the command services and the interpreter. At the program's
// start (`at_start`) it also warns of drives that hold the whole host or the user's home.
void check_settings(bool at_start = true);

} // namespace platform

#endif
