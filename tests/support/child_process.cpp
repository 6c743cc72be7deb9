/*
 * Forks, runs the body in the child and passes its result back as the exit status.
 */
#include "tests/support/child_process.h"

#include <sys/wait.h>

#include <cerrno>
#include <unistd.h>

int in_child(const std::function<int()> &body, unsigned seconds) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    // Leaving by _exit skips the exit handlers and stdio buffers copied from the parent.
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
