// The parts the commands' sandbox is made of, for the programs that build one: the
// interpreter, which keeps one around a single command (dos_sandbox.cpp), and the library,
// which keeps one for all the commands of a run (dos_command_host.cpp).
#ifndef PLATFORM_DOS_DOS_SANDBOX_H
#define PLATFORM_DOS_DOS_SANDBOX_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::dos {

// The status of a command that could not be started, as a shell has it.
constexpr int command_not_started = 127;

// Whether the sandbox shows its commands a /proc: only its own processes, and only in a
// build with the address sanitizer, whose run-time reads it (the program's own name, its
// threads) in every program built with it, the interpreter included.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sandbox_shows_processes = true;
#else
constexpr bool sandbox_shows_processes = false;
#endif

// The environment setting the library's sandbox gives the interpreters it starts, which
// then run their program in place rather than in a sandbox of their own.
extern const char *const inside_sandbox_setting;

// The host paths a command may read and run beside the drives: the system's program and
// library directories, and each of `programs` (a file or a directory, by its real path)
// that lies on neither.
std::vector<std::string> readable_paths(const std::vector<std::string> &programs);

// New user, mount, PID, network, IPC and UTS namespaces for this process (the PID
// namespace for its children), the user and group keeping their numbers.
bool enter_namespaces();
// Makes the sandbox's tree, with the drives and `readable`, this process's root.
bool build_sandbox_root(const std::vector<std::string> &readable);

// Landlock, no new privileges and the system-call filter for this process and all it
// starts: false when the filter cannot be had. `without_namespaces`: the stricter filter of
// a sandbox that has only Landlock.
bool confine(const std::vector<std::string> &readable, bool without_namespaces);
// No capability, in the namespace or its descendants, whatever the command runs.
void drop_capabilities();
// Ends this process with SIGKILL when its parent `parent` ends; false when it has ended.
bool end_with_parent(pid_t parent);
// The same for a process whose parent lies outside its PID namespace, out of its view:
// false when the other end of `channel`, which the process above holds, has closed.
bool end_with_channel(int channel);

// The signals a command starts with: the interrupt and stop keys' defaults.
void default_command_signals();
// A wait status as a shell reports it: the exit status, 128 + n for signal n.
int status_code(int status);
// Ends with SIGKILL, and reaps, whatever came to this process, a subreaper, from a command
// that ended.
void end_leftovers();

} // namespace platform::dos

#endif
