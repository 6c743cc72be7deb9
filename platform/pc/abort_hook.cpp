// The cleanup of an aborted program, held where a signal handler may read it at any moment.
#include "platform/pc/abort_hook.h"

#include <atomic>

namespace {

std::atomic<platform::abort_cleanup> cleanup_set{nullptr};
static_assert(std::atomic<platform::abort_cleanup>::is_always_lock_free);

} // namespace

namespace platform {

void set_abort_cleanup(abort_cleanup cleanup) noexcept {
    cleanup_set.store(cleanup);
}

void run_abort_cleanup() noexcept {
    if (const abort_cleanup cleanup = cleanup_set.load()) {
        cleanup();
    }
}

} // namespace platform
