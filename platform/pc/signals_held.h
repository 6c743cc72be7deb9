// Every signal held while an object of this class lives, so that a handler never sees what
// the program is in the middle of changing (the running command half recorded, the
// terminal's restore bytes half written). The mask from before is kept for a child that
// must start with it.
#ifndef PLATFORM_PC_SIGNALS_HELD_H
#define PLATFORM_PC_SIGNALS_HELD_H

#include <signal.h>

namespace platform {

class signals_held {
  public:
    signals_held() {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~signals_held() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    signals_held(const signals_held &) = delete;
    signals_held &operator=(const signals_held &) = delete;

    // The mask the program had before.
    const sigset_t &saved() const { return saved_; }

  private:
    sigset_t saved_;
};

} // namespace platform

#endif
