"""Asks the terminal it runs in, for the real-terminal tests, and writes the answer to a file:

    terminal_probe.py wrap FILE    a line of 100 characters and where the cursor then is
                                   ("row;column": column 21 on the next row when it wraps)
    terminal_probe.py style FILE   the cursor's style (DECRQSS for DECSCUSR): "2" for a
                                   steady block
"""

import os
import sys
import termios
import tty


def ask(fd, request, end):
    os.write(fd, request)
    answer = b""
    while not answer.endswith(end):
        answer += os.read(fd, 1)
    return answer


def main():
    what, path = sys.argv[1], sys.argv[2]
    fd = os.open("/dev/tty", os.O_RDWR)
    modes = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        if what == "wrap":
            answer = ask(fd, b"\r" + b"x" * 100 + b"\x1b[6n", b"R")
            result = answer[answer.rindex(b"[") + 1:-1].decode()
        else:
            answer = ask(fd, b"\x1bP$q q\x1b\\", b"\x1b\\")
            result = answer.decode("ascii", "replace").split("$r")[-1].rstrip("\x1b\\ q")
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, modes)
        os.write(fd, b"\r\n")
    with open(path + ".new", "w", encoding="ascii") as out:
        out.write(result)
    os.rename(path + ".new", path)


if __name__ == "__main__":
    main()
