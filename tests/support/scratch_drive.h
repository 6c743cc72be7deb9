// Fresh drives for tests: a temporary host directory per test, mapped as drive C: (and D:
// when a test asks for it) and made current, and removed with everything in it afterwards.
//
//     TEST_F(scratch_drive_test, reads_the_script) {
//         drive_c.write("INSTALL.SYS", "...");
//         EXPECT_EQ(read_script("C:\\install.sys"), 0);
//         EXPECT_TRUE(drive_c.exists("WIN.DAT"));
//     }
#ifndef TESTS_SUPPORT_SCRATCH_DRIVE_H
#define TESTS_SUPPORT_SCRATCH_DRIVE_H

#include "tests/support/headless_test.h"

#include <optional>
#include <string>
#include <string_view>

// A temporary host directory, removed with everything in it when the object goes. Paths
// are host paths relative to it ("SUB/FILE.TXT").
class scratch_directory {
  public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;

    const std::string &path() const { return root; }
    std::string host(std::string_view relative) const;
    // Writes a file, making the directories on its way.
    void write(std::string_view relative, std::string_view contents) const;
    // The file's contents; empty when it cannot be read.
    std::string read(std::string_view relative) const;
    void make_directory(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // Clears every write bit, as DOS marks a file read-only.
    void make_read_only(std::string_view relative) const;

  private:
    std::string root;
};

// A freshly switched-on PC whose drive C: is a fresh scratch directory, current at C:\,
// with no faults injected and the host's free-space figures.
class scratch_drive_test : public headless_test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Maps a second fresh scratch directory as drive D: beside C:.
    void map_drive_d();

    scratch_directory drive_c;
    std::optional<scratch_directory> drive_d;

  private:
    std::string previous_map;
};

#endif
