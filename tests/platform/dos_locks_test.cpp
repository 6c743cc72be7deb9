// Advisory locks of whole files, as another program sees them: each probe runs in a child
// process of its own.
#include "platform/dos/dos.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_drive.h"

#include <csignal>
#include <string>

namespace {

class dos_locks_test : public scratch_drive_test {
  protected:
    // Whether another program trying to lock `path` is refused (and not for another reason).
    static bool locked_for_others(const char *path) {
        const int result = in_child([path] {
            int lock = -1;
            return dos_lock_file(path, &lock);
        });
        EXPECT_TRUE(result == 0 || result == DOS_LOCK_VIOLATION) << "the probe gave " << result;
        return result == DOS_LOCK_VIOLATION;
    }
};

TEST_F(dos_locks_test, a_lock_holds_against_others_until_it_is_let_go) {
    drive_c.write("OLD.DAT", "kept");
    int old_lock = -1;
    int new_lock = -1;
    ASSERT_EQ(dos_lock_file("c:\\old.dat", &old_lock), 0);
    ASSERT_EQ(dos_lock_file("C:\\NEW.DAT", &new_lock), 0);
    EXPECT_EQ(drive_c.read("OLD.DAT"), "kept") << "a lock does not touch the file";
    EXPECT_TRUE(drive_c.exists("NEW.DAT")) << "a missing file is created to be locked";
    EXPECT_TRUE(locked_for_others("C:\\OLD.DAT"));
    EXPECT_TRUE(locked_for_others("C:\\new.dat"));

    // The program's own opens and closes of the file leave the lock alone.
    dos_stream *stream = dos_fopen("C:\\OLD.DAT", "r+b");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(dos_fclose(stream), 0);
    EXPECT_TRUE(locked_for_others("C:\\OLD.DAT"));

    dos_unlock_file(old_lock);
    EXPECT_FALSE(locked_for_others("C:\\OLD.DAT"));
    EXPECT_TRUE(locked_for_others("C:\\NEW.DAT"));
    dos_unlock_file(new_lock);
}

TEST_F(dos_locks_test, a_program_that_crashed_leaves_no_lock) {
    EXPECT_EQ(in_child([] {
                  int lock = -1;
                  dos_lock_file("C:\\WIN.DAT", &lock);
                  return ::raise(SIGKILL);
              }),
              -1);
    int lock = -1;
    EXPECT_EQ(dos_lock_file("C:\\WIN.DAT", &lock), 0);
    dos_unlock_file(lock);
}

TEST_F(dos_locks_test, names_that_cannot_be_locked_say_why) {
    drive_c.make_directory("DIR");
    int lock = -1;
    EXPECT_EQ(dos_lock_file("C:\\DIR", &lock), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_lock_file("C:\\NODIR\\WIN.DAT", &lock), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_lock_file("Q:\\WIN.DAT", &lock), DOS_INVALID_DRIVE);
}

} // namespace
