// The sandbox host: the commands' sandbox made once for all the commands of a program's run
// (see dos_command_host.cpp).
#ifndef PLATFORM_DOS_DOS_COMMAND_HOST_H
#define PLATFORM_DOS_DOS_COMMAND_HOST_H

#include <string>

namespace platform::dos {

// A command for the host: the interpreter and its command line, the host directory it
// runs in, the descriptors it gets as its standard input, output and error, and the
// terminal it becomes the foreground job of (-1: none).
struct hosted_command {
    std::string interpreter;
    std::string line;
    std::string directory;
    int streams[3];
    int terminal;
};

// What the host tells of the command it was sent, in this order: started, then any stops,
// then ended; not_started before ended when the interpreter could not be started; lost
// when the host has gone.
struct command_notice {
    enum kind_t : char {
        started = 'P', // value: the command's process, its group's leader
        stopped = 'S', // value: the signal that stopped it
        not_started = 'X',
        ended = 'E', // value: its status, 128 + n when signal n ended it
        lost = 0,
    };
    kind_t kind;
    int value;
};

// Starts a host, in the background, unless one made for the present COMSPEC, drives and
// PATH is there or being made.
void prepare_command_host();
// Whether a host made for the present COMSPEC, drives and PATH is ready for a command
// (one made for others is ended); with `wait`, one that is being made is waited for.
bool command_host_ready(bool wait = false);
// Hands the command to the ready host; false when it could not be handed over.
bool send_to_command_host(const hosted_command &command);
// The next thing the host tells of the command it was sent.
command_notice next_command_notice();

} // namespace platform::dos

#endif
