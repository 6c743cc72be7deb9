// Commands through COMSPEC from a test: a scratch drive C:, the project's own interpreter
// as COMSPEC, and what a command wrote caught in a file outside the drive.
#ifndef TESTS_PLATFORM_COMMAND_FIXTURE_H
#define TESTS_PLATFORM_COMMAND_FIXTURE_H

#include "tests/support/scratch_drive.h"

#include <optional>
#include <string>

// The interpreter built beside the programs.
std::string interpreter_path();

class command_fixture : public scratch_drive_test {
  protected:
    void SetUp() override;
    void TearDown() override;

    struct outcome {
        int status;
        std::string output; // what the command wrote to standard output and error
    };

    // Runs a command line with the child's output caught.
    outcome run(const std::string &line);

    scratch_directory capture; // outside the drive, so that commands cannot see it

  private:
    std::optional<std::string> previous_comspec;
};

#endif
