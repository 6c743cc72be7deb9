/*
 * Points COMSPEC at the project's interpreter while a test runs, then puts the earlier setting
 * back. Between the two, each command line runs with standard output and error sent to one file,
 * which is read back.
 */
#include "tests/platform/command_fixture.h"

#include "platform/dos/dos.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::string interpreter_path() {
    const char *bin = std::getenv("TEXTWIN_BIN");
    if (bin) {
        return std::string(bin) + "/textwin-command";
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminating null, so its result sets the length; a failure leaves the
    // string empty.
    std::string directory(self, length > 0 ? static_cast<size_t>(length) : 0);
    directory = directory.substr(0, directory.rfind('/'));
    return directory + "/../bin/textwin-command";
}

void command_fixture::SetUp() {
    scratch_drive_test::SetUp();
    // An unset COMSPEC leaves the optional empty, so TearDown can tell it from an empty value.
    if (const char *comspec = std::getenv("COMSPEC")) {
        previous_comspec = comspec;
    }
    ::setenv("COMSPEC", interpreter_path().c_str(), 1);
}

void command_fixture::TearDown() {
    if (previous_comspec) {
        ::setenv("COMSPEC", previous_comspec->c_str(), 1);
    } else {
        ::unsetenv("COMSPEC");
    }
    scratch_drive_test::TearDown();
}

command_fixture::outcome command_fixture::run(const std::string &line) {
    const std::string caught = capture.host("output");
    // Flushed before the descriptors change, or text still buffered here could land in the caught
    // file.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = ::dup(STDOUT_FILENO);
    const int saved_err = ::dup(STDERR_FILENO);
    const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    const int status = dos_run_command(line.c_str());
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    return {status, capture.read("output")};
}
