// Waits and the end of the program.
#include "platform/dos.h"
#include "platform/dos_host.h"

#include "platform/front_end.h"

#include <cstdlib>

extern "C" {

void dos_delay(unsigned milliseconds) {
    platform::front_end &front = platform::active_front_end();
    front.show();
    front.sleep_ms(milliseconds);
}

void dos_exit(int status) {
    platform::dos::settle_streams(); // as DOS closes the files of a program that ends
    platform::front_end &front = platform::active_front_end();
    front.show();
    front.finish(status);
    std::exit(status);
}

} // extern "C"
