// The heap. Requests can be made to fail on purpose, so that the callers' "not enough
// memory" paths run for real in the tests.
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

#include <cstdlib>

namespace {

struct heap_state {
    int requests_until_failure = 0;
    int outstanding = 0;
};

heap_state &heap() {
    static heap_state state;
    return state;
}

bool this_request_fails() {
    auto &h = heap();
    return h.requests_until_failure > 0 && --h.requests_until_failure == 0;
}

} // namespace

namespace platform::testing {

void fail_allocation(int nth) {
    heap().requests_until_failure = nth;
}
int allocations_outstanding() {
    return heap().outstanding;
}

} // namespace platform::testing

extern "C" {

void *dos_alloc(size_t size) {
    if (this_request_fails()) {
        return nullptr;
    }
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block) {
        ++heap().outstanding;
    }
    return block;
}

void dos_free(void *block) {
    if (block) {
        --heap().outstanding;
        std::free(block);
    }
}

} // extern "C"
