// fontload FILE: loads the font file into the character generator; prints nothing when it
// succeeds.
#include "fontload/fontload.h"

#include "platform/dos.h"

int main(int argc, char **argv) {
    dos_exit(fontload_main(argc, argv));
}
