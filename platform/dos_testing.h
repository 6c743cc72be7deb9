// What tests may do to the DOS services that a real machine does to them now and then.
#ifndef PLATFORM_DOS_TESTING_H
#define PLATFORM_DOS_TESTING_H

#include <cstdint>

namespace platform::testing {

// The `nth` heap request from now on fails (1 is the next one); 0 makes none fail.
void fail_allocation(int nth);
// Heap blocks handed out and not yet released.
int allocations_outstanding();

} // namespace platform::testing

#endif
