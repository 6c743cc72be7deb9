// Runs a program as a kernel that refuses new namespaces would: `unshare` fails with
// EPERM for it and everything it starts, as under a container's system-call filter.
//
//     without_namespaces PROGRAM [ARGUMENT...]
#include "tests/support/refused_call.h"

#include <sys/syscall.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 2 || !refuse_call(SYS_unshare, EPERM)) {
        std::fputs("usage: without_namespaces PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
