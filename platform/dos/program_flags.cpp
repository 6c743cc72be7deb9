#include "platform/dos/program_flags.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" int answer_program_flags(int argc, char **argv, const char *name, const char *usage) {
    if (argc < 2 || !argv || !argv[1] || !name || !usage) {
        return -1;
    }
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) {
        return -1;
    }
    if (help) {
        std::fputs(usage, stdout);
    } else {
        std::printf("%s (textwin) %s\n", name, TEXTWIN_VERSION);
    }
    // A full disk or a closed pipe shows only when the buffered text goes out.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: standard output: %s\n", name, std::strerror(errno));
        return 1;
    }
    return 0;
}
