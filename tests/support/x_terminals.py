"""Real terminal emulators under a virtual X server (Xvfb), for end-to-end tests.

`XServer` starts Xvfb on a display of its own; `XTerminal` starts one terminal emulator on
it, 80 x 25, with its own default TERM, running a command, and then types keys into it
(xdotool) and takes screenshots of its window (ImageMagick's import) read as pixels.

    with XServer() as x:
        with XTerminal(x, "urxvt", ["bash", "--norc", "-i"]) as terminal:
            terminal.type("ls\\n")
            picture = terminal.screenshot()
"""

import os
import shutil
import subprocess
import time

# How each terminal is started at 80 x 25 with a command after it.
TERMINALS = {
    "xterm": ["xterm", "-geometry", "80x25", "-e"],
    "urxvt": ["urxvt", "+sb", "-geometry", "80x25", "-e"],
    "mlterm": ["mlterm", "--sbmod=none", "-g", "80x25", "-e"],
    "st": ["st", "-g", "80x25", "-e"],
    "xfce4-terminal": ["xfce4-terminal", "--disable-server", "--geometry", "80x25",
                       "--hide-menubar", "--hide-toolbar", "--hide-scrollbar", "-x"],
    # Large packages, tested in a stage of their own.
    "kitty": ["kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
              "-o", "remember_window_size=no"],
    "alacritty": ["alacritty", "-o", "window.dimensions.columns=80", "-o",
                  "window.dimensions.lines=25", "-e"],
    "zutty": ["zutty", "-geometry", "80x25", "-e"],
}
LARGE = ("kitty", "alacritty", "zutty")


def available(name):
    """Whether the terminal `name`, Xvfb, xdotool and import are installed."""
    return all(shutil.which(tool) for tool in (TERMINALS[name][0], "Xvfb", "xdotool", "import"))


class XServer:
    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            got = os.read(read_end, 16)
            if not got:
                raise RuntimeError("Xvfb did not start")
            number += got
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()


class Picture:
    """A screenshot: width, height and the pixels as (r, g, b), row after row."""

    def __init__(self, ppm):
        parts = ppm.split(maxsplit=4)
        assert parts[0] == b"P6", parts[0]
        self.width, self.height, depth = int(parts[1]), int(parts[2]), int(parts[3])
        assert depth == 255
        self.data = parts[4]

    def save(self, path):
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (self.width, self.height) + self.data)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])


class XTerminal:
    def __init__(self, server, name, command, env=None, cwd=None):
        self.server = server
        self.name = name
        # The terminals that draw with OpenGL do so in software on the virtual display.
        self.env = dict(os.environ if env is None else env, DISPLAY=server.display,
                        LIBGL_ALWAYS_SOFTWARE="1")
        for variable in ("TERM", "TMUX", "COLORTERM", "VTE_VERSION"):
            self.env.pop(variable, None)
        self.argv = TERMINALS[name] + list(command)
        self.cwd = cwd

    def __enter__(self):
        self.process = subprocess.Popen(self.argv, env=self.env, cwd=self.cwd,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self._xdotool("search", "--sync", "--onlyvisible", "--pid",
                                    str(self.process.pid)).split()[0]
        self._xdotool("windowfocus", "--sync", self.window, check=False)
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def type(self, text):
        self._xdotool("type", "--delay", "20", text)

    def key(self, *names):
        self._xdotool("key", *names)

    def screenshot(self):
        ppm = subprocess.run(["import", "-display", self.server.display, "-depth", "8", "-window",
                              self.window, "ppm:-"], check=True, capture_output=True).stdout
        return Picture(ppm)

    def wait_exit(self, timeout=20):
        return self.process.wait(timeout=timeout)

    def _xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check,
                              capture_output=True, text=True, timeout=30).stdout
