// Code run in a child process of the test: as another program would run it (with locks
// and files of its own), or where a fault would hang or end the test itself.
//
//     EXPECT_EQ(in_child([] { return dos_open("C:\\FIFO", 0, &handle); }), DOS_ACCESS_DENIED);
#ifndef TESTS_SUPPORT_CHILD_PROCESS_H
#define TESTS_SUPPORT_CHILD_PROCESS_H

#include <functional>

// Runs `body` in a forked child and returns what it returned (0 to 255), or -1 when the
// child did not end by itself within `seconds` (an alarm ends it) or a signal ended it.
int in_child(const std::function<int()> &body, unsigned seconds = 10);

#endif
