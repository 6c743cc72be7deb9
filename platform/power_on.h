// Puts the emulated PC back in the state it has when it is switched on: a blank screen in
// light grey on black, the whole screen as the text window, the cursor top-left, an empty
// keyboard queue. The headless front end does this before each test.
#ifndef PLATFORM_POWER_ON_H
#define PLATFORM_POWER_ON_H

namespace platform {

void reset_video();
void reset_console();
void reset_keyboard();

} // namespace platform

#endif
