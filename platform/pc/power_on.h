// Puts the emulated PC back in the state it has when it is switched on: a blank screen in
// light grey on black, the whole screen as the text window, the cursor top-left, an empty
// keyboard queue. The headless front end does this before each test.
#ifndef PLATFORM_PC_POWER_ON_H
#define PLATFORM_PC_POWER_ON_H

namespace platform {

void reset_video();
// Blanks the cells of video memory and leaves the cursor's position and shape: what a child
// process left on the screen is not known, but the shape is the program's own.
void blank_video_cells();
void reset_console();
void reset_keyboard();

} // namespace platform

#endif
