"""Measures the showcase's moving window (its windows page, the arrows move it) in the
window front end (TEXTWIN_SCREEN=window) against the terminal front end in xterm, both on
a desktop of the benchmark's own (Xvfb):

- CPU per move: the CPU time (user and system) of a run of N moves, Right and Left in turn,
  a key every millisecond, divided by N; for the terminal also with xterm's own CPU, which
  draws what the terminal front end sends;
- key to pixels: from a key sent to the window (XSendEvent) to the moment the X server's
  pixels of that window have changed (XGetImage, polled), the median and the 90th
  percentile of K moves made one at a time.

    python3 -m bench.screen_front_ends_bench [BUILD_DIR] [--moves N] [--samples K]

Needs Xvfb, xterm and xdotool."""

import argparse
import ctypes
import os
import pathlib
import statistics
import subprocess
import tempfile
import time

from tests.support.x_display import XDisplay

HERE = pathlib.Path(__file__).resolve().parent

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("keycode", ctypes.c_uint),
                ("same_screen", ctypes.c_int), ("pad", ctypes.c_long * 12)]


class X:
    """The calls of libX11 the latency needs: a key sent, the window's pixels read."""

    def __init__(self, display_name):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = x11.XOpenDisplay(display_name.encode())

    def send_key(self, window, name):
        keycode = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        for kind in (2, 3):  # KeyPress, KeyRelease
            event = KeyEvent(type=kind, send_event=1, display=self.display, window=int(window),
                             keycode=keycode, same_screen=1)
            self.x11.XSendEvent(self.display, int(window), 1, 3, ctypes.byref(event))
        self.x11.XFlush(self.display)

    def pixels(self, window, width, height):
        image = self.x11.XGetImage(self.display, int(window), 0, 0, width, height,
                                   0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        data = ctypes.c_void_p.from_address(image + 16).value
        bytes_per_line = ctypes.c_int.from_address(image + 44).value
        pixels = ctypes.string_at(data, bytes_per_line * height)
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(
            ctypes.c_void_p.from_address(image + 96).value)
        destroy(image)
        return pixels


def window_geometry(display, window):
    out = display.tool("xdotool", "getwindowgeometry", window)
    size = out.split("Geometry:")[1].split()[0]
    width, height = size.split("x")
    return int(width), int(height)


def child_of(pid, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                  text=True).stdout.split()
        if children:
            return int(children[0])
        time.sleep(0.05)
    raise RuntimeError(f"process {pid} started no child")


def settle(pids, quiet=0.3):
    """Waits until the processes have used no CPU for `quiet` seconds."""
    before = sum(cpu_seconds(p) for p in pids)
    while True:
        time.sleep(quiet)
        now = sum(cpu_seconds(p) for p in pids)
        if now - before < 0.5 / TICKS:
            return
        before = now


def measure(display, x, window, program_pid, other_pids, moves, samples):
    width, height = window_geometry(display, window)
    display.keys(window, "1", "Return")
    time.sleep(1.5)
    settle([program_pid, *other_pids])
    started = time.monotonic()
    program_before = cpu_seconds(program_pid)
    all_before = program_before + sum(cpu_seconds(p) for p in other_pids)
    keys = ["Right", "Left"] * (moves // 2)
    for at in range(0, len(keys), 500):
        display.tool("xdotool", "key", "--window", window, "--delay", "1", *keys[at:at + 500])
    settle([program_pid, *other_pids])
    elapsed = time.monotonic() - started
    program_cpu = cpu_seconds(program_pid) - program_before
    all_cpu = program_cpu + sum(cpu_seconds(p) for p in other_pids) + program_before - all_before
    latencies = []
    for sample in range(samples):
        before = x.pixels(window, width, height)
        sent = time.monotonic()
        x.send_key(window, "Right" if sample % 2 == 0 else "Left")
        while x.pixels(window, width, height) == before:
            if time.monotonic() - sent > 2:
                raise RuntimeError("a key changed no pixel in 2 s")
        latencies.append(time.monotonic() - sent)
        time.sleep(0.05)
    latencies.sort()
    return {"cpu_per_move_us": 1e6 * program_cpu / moves,
            "cpu_with_terminal_per_move_us": 1e6 * all_cpu / moves,
            "elapsed_s": elapsed,
            "latency_median_ms": 1e3 * statistics.median(latencies),
            "latency_p90_ms": 1e3 * latencies[int(0.9 * (len(latencies) - 1))]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(HERE.parent / "build"))
    parser.add_argument("--moves", type=int, default=10000)
    parser.add_argument("--samples", type=int, default=100)
    options = parser.parse_args()
    showcase = os.path.join(os.path.abspath(options.build), "bin", "showcase")
    display = XDisplay().start()
    directory = tempfile.mkdtemp(prefix="front-ends-bench-")
    try:
        x = X(display.name)
        results = {}
        window_side = subprocess.Popen([showcase], cwd=directory, stdin=subprocess.DEVNULL,
                                       env=display.env(TEXTWIN_SCREEN="window"))
        try:
            window = display.window_of(window_side.pid)
            time.sleep(1)
            results["window"] = measure(display, x, window, window_side.pid, [], options.moves,
                                        options.samples)
        finally:
            window_side.kill()
            window_side.wait()
        xterm = subprocess.Popen(
            ["xterm", "-geometry", "80x25", "-xrm", "XTerm*allowSendEvents: true", "-e",
             showcase], cwd=directory, env=display.env(TERM="xterm", LANG="C.UTF-8"))
        try:
            program = child_of(xterm.pid)
            window = display.window_of(xterm.pid)
            time.sleep(1)
            results["terminal in xterm"] = measure(display, x, window, program, [xterm.pid],
                                                   options.moves, options.samples)
        finally:
            xterm.kill()
            xterm.wait()
        print(f"showcase's moving window, {options.moves} moves, "
              f"{options.samples} latency samples")
        for side, figures in results.items():
            print(f"  {side:18} CPU per move {figures['cpu_per_move_us']:7.1f} us"
                  f" (with the terminal's own {figures['cpu_with_terminal_per_move_us']:7.1f} us),"
                  f" {figures['elapsed_s']:5.1f} s; key to pixels median"
                  f" {figures['latency_median_ms']:5.1f} ms, 90th percentile"
                  f" {figures['latency_p90_ms']:5.1f} ms")
    finally:
        display.stop()
        subprocess.run(["rm", "-rf", directory], check=False)


if __name__ == "__main__":
    main()
