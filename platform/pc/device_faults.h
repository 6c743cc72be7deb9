// Why a device of the emulated PC failed the program, in the host's terms (a path and the
// kernel's reason, a queue and the server's answer, a library that is missing). The screen
// keeps the system's own texts; these lines go to standard error when the program ends,
// once the terminal is the user's again, each distinct line once.
#ifndef PLATFORM_PC_DEVICE_FAULTS_H
#define PLATFORM_PC_DEVICE_FAULTS_H

#include <string>
#include <vector>

namespace platform {

// Keeps `line` for the end; a line already kept is not kept twice.
void report_device_fault(const std::string &line);

// The lines kept so far, in the order they came, and forgets them.
std::vector<std::string> take_device_faults();

// Writes the lines kept so far to standard error and forgets them.
void tell_device_faults();

} // namespace platform

#endif
