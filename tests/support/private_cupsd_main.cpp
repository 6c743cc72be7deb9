// The private cupsd as a program, for the tests in Python (tests/support/private_cupsd.py):
//
//     private_cupsd QUEUE
//
// starts cupsd with one raw queue QUEUE, the server's default destination, that prints to
// /dev/null and keeps the document of each job in the spool; prints the server's directory
// (its socket is cups.sock there) once the server answers, and runs until its standard input
// ends, when it stops the server and removes the directory.
#include "tests/support/private_cupsd.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s QUEUE\n", argv[0]);
        return 2;
    }
    private_cupsd cupsd;
    std::string why;
    if (!cupsd.start({{argv[1], "file:///dev/null", ""}}, argv[1], why, "PreserveJobFiles Yes")) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::printf("%s\n", cupsd.directory().c_str());
    std::fflush(stdout);
    char ignored[256];
    while (::read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
    return 0;
}
