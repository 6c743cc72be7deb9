#include "installer/installer_main.h"
#include "platform/dos.h"

int main() {
    dos_exit(installer_main());
}
