/* Prints the modes of a virtual console that a program on it may change and must put back:
 * the keyboard mode, the display mode (text or graphics) and what Alt does. */
#include <fcntl.h>
#include <linux/kd.h>
#include <stdio.h>
#include <sys/ioctl.h>

int main(int argc, char **argv) {
    const int fd = open(argc > 1 ? argv[1] : "/dev/tty1", O_RDONLY | O_NOCTTY);
    int keyboard = -1, display = -1, meta = -1;
    if (fd < 0 || ioctl(fd, KDGKBMODE, &keyboard) != 0 || ioctl(fd, KDGETMODE, &display) != 0 ||
        ioctl(fd, KDGKBMETA, &meta) != 0) {
        perror("console_state");
        return 1;
    }
    printf("keyboard mode %d, display mode %d, meta %d\n", keyboard, display, meta);
    return 0;
}
