"""A desktop of the test's own for the window front end: Xvfb on a free display, the
window's pixels as the X server holds them (xwd), keys typed with xdotool."""

import ctypes
import os
import struct
import subprocess
import time


class XDisplay:
    """Xvfb, started by `start` and ended, by its own process id, by `stop`."""

    def __init__(self, size="1600x1200"):
        self.size = size
        self.process = None
        self.name = None

    def start(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.size}x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()
        return self

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
            self.process = None

    def env(self, **settings):
        return dict(os.environ, DISPLAY=self.name, **settings)

    def tool(self, *command):
        return subprocess.run(list(command), env=self.env(), capture_output=True, text=True,
                              timeout=30, check=False).stdout

    def window_of(self, pid, timeout=30):
        """The id of the window that process `pid` shows (a build with the sanitizers under a
        loaded machine may take many seconds to show it)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.tool("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()
            if ids:
                return ids[-1]
            time.sleep(0.05)
        raise AssertionError(f"process {pid} shows no window")

    def keys(self, window, *names):
        self.tool("xdotool", "key", "--window", window, "--delay", "20", *names)

    def pixels(self, window):
        """The window's pixels: (width, height, rows of 0xRRGGBB values)."""
        dump = subprocess.run(["xwd", "-silent", "-id", window], env=self.env(),
                              capture_output=True, timeout=30, check=True).stdout
        return xwd_pixels(dump)


def xwd_pixels(dump):
    """An XWD image of 32 bits a pixel as (width, height, list of rows of 0xRRGGBB)."""
    fields = struct.unpack(">25I", dump[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    assert bits_per_pixel == 32, f"{bits_per_pixel} bits a pixel"
    data = dump[header_size + 12 * colours:]
    order = "<" if byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = struct.unpack_from(f"{order}{width}I", data, y * bytes_per_line)
        rows.append([(((p & masks[0]) >> shifts[0]) << 16) | (((p & masks[1]) >> shifts[1]) << 8)
                     | ((p & masks[2]) >> shifts[2]) for p in line])
    return width, height, rows


def close_window(display_name, window):
    """Asks the window to close as a window manager's close button does: the client message
    WM_PROTOCOLS with WM_DELETE_WINDOW (ICCCM), sent through libX11."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    assert display, f"cannot open the display {display_name}"

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 12)]

    client_message = 33
    event = ClientMessage(type=client_message, window=int(window), format=32,
                          message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
