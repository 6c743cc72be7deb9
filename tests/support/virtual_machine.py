"""A small PC in QEMU whose first virtual console runs the programs.

The machine is Debian's own kernel with an initramfs made here: busybox, the programs and
the shared libraries they name, unzip, the PC speaker's driver and whatever files the test
hands over. The kernel's console is the serial line, where a shell takes the host's
commands; tty1 is left to the programs, on the VGA in text mode. Keys go in through the QEMU
monitor's `sendkey`, pixels come out through its `screendump`, and the PC speaker is
recorded into a WAV file (`wav_path`).

    with VirtualMachine(programs, files, wav_path) as machine:
        machine.shell("echo hello")          # -> "hello"
        machine.send_key("f1")
        width, height, pixels = machine.screen_pixels()
"""

import base64
import glob
import os
import re
import shutil
import socket
import stat
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
QEMU = "qemu-system-x86_64"
# The modules that the kernel does not build in and the tests need: the PC speaker's.
MODULES = ["kernel/drivers/input/misc/pcspkr.ko"]
# Libraries the programs open only when they need them (zlib for a compressed font), which
# ldd does not list.
OPENED_ON_DEMAND = ["libz.so.1"]
# A boot with KVM that has not reached the shell by then is taken as hung.
KVM_BOOT_SECONDS = 10
TCG_BOOT_SECONDS = 120
DONE = "@@done"


def kernel_image():
    """The newest Debian kernel image and its modules folder, or None."""
    images = sorted(glob.glob("/boot/vmlinuz-*"))
    for image in reversed(images):
        release = os.path.basename(image)[len("vmlinuz-"):]
        if os.path.isdir(f"/lib/modules/{release}") and os.access(image, os.R_OK):
            return image, f"/lib/modules/{release}"
    return None


def why_no_machine():
    """Why this machine cannot run the test machine at all, or None when it can."""
    if shutil.which(QEMU) is None:
        return f"{QEMU} is not installed (qemu-system-x86)"
    if kernel_image() is None:
        return "no kernel image in /boot with its modules (linux-image-amd64)"
    if not os.path.exists("/bin/busybox"):
        return "/bin/busybox is not installed (busybox-static)"
    return None


def installed_library(soname):
    """The host path of the library the dynamic loader finds by `soname`."""
    listing = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    found = re.search(rf"^\s*{re.escape(soname)} \(libc6,x86-64\) => (\S+)$", listing, re.M)
    if found is None:
        raise RuntimeError(f"{soname} is not installed")
    return found.group(1)


def shared_libraries(program):
    """The shared libraries that the dynamic loader gives `program`, the loader among them."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return re.findall(r"(/\S+) \(0x", listing)


class _Archive:
    """An initramfs in the cpio "newc" format, written as entries are added."""

    def __init__(self, path):
        self.out = open(path, "wb")
        self.inode = 1
        self.seen = set()

    def _entry(self, name, mode, data=b""):
        header = "070701" + "".join(f"{v:08x}" for v in (
            self.inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0))
        self.inode += 1
        self.out.write(header.encode() + name.encode() + b"\0")
        self.out.write(b"\0" * (-(110 + len(name) + 1) % 4))
        self.out.write(data + b"\0" * (-len(data) % 4))

    def directory(self, name):
        parts = name.strip("/").split("/")
        for i in range(1, len(parts) + 1):
            path = "/".join(parts[:i])
            if path not in self.seen:
                self.seen.add(path)
                self._entry(path, stat.S_IFDIR | 0o755)

    def file(self, name, data, mode=0o755):
        name = name.strip("/")
        if "/" in name:
            self.directory(os.path.dirname(name))
        if name not in self.seen:
            self.seen.add(name)
            self._entry(name, stat.S_IFREG | mode, data)

    def host_file(self, host_path, name=None, mode=0o755):
        """A host file under its own path (libraries follow their links) or under `name`."""
        with open(host_path, "rb") as source:
            self.file(name or host_path, source.read(), mode)

    def close(self):
        self._entry("TRAILER!!!", 0)
        self.out.close()


def build_initramfs(path, programs, files):
    """The machine's root: busybox, `programs` (host paths, put in /bin with their shared
    libraries), unzip, the modules, the init script, and `files` ({guest path: bytes})."""
    _, modules = kernel_image()
    archive = _Archive(path)
    for folder in ("bin", "dev", "proc", "sys", "tmp", "root"):
        archive.directory(folder)
    archive.host_file("/bin/busybox", "bin/busybox")
    archive.host_file(os.path.join(HERE, "guest_init.sh"), "init")
    unzip = shutil.which("unzip")
    for program in [*programs, unzip]:
        archive.host_file(program, "bin/" + os.path.basename(program))
        for library in shared_libraries(program):
            archive.host_file(os.path.realpath(library), library)
    for soname in OPENED_ON_DEMAND:
        library = installed_library(soname)
        archive.host_file(os.path.realpath(library), library)
    for module in MODULES:
        archive.host_file(os.path.join(modules, module), "lib/modules/" + os.path.basename(module))
    for name, data in files.items():
        archive.file(name, data, 0o644)
    archive.close()


def _kvm_usable():
    return os.access("/dev/kvm", os.R_OK | os.W_OK)


class VirtualMachine:
    def __init__(self, programs, files, wav_path, log=print):
        self.directory = tempfile.mkdtemp(prefix="console-vm-")
        self.programs = programs
        self.files = files
        self.wav_path = wav_path  # written out whole when the machine stops
        self.log = log
        self.process = None
        self.serial = None
        self.monitor = None
        self.accelerator = None
        self.wav_rate = 44100

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # Start and stop.

    def start(self):
        initramfs = os.path.join(self.directory, "initramfs.cpio")
        build_initramfs(initramfs, self.programs, self.files)
        # KVM only where a boot with it is seen to finish in a short time; software
        # emulation always works, if slowly.
        attempts = [("kvm", KVM_BOOT_SECONDS)] if _kvm_usable() else []
        attempts.append(("tcg", TCG_BOOT_SECONDS))
        for accelerator, bound in attempts:
            started = time.monotonic()
            if self._boot(initramfs, accelerator, bound):
                self.accelerator = accelerator
                self.shell("true")  # after the shell's greeting
                self.log(f"machine booted with {accelerator} in "
                         f"{time.monotonic() - started:.1f} s")
                return
            self.log(f"no boot with {accelerator} within {bound} s")
            self._end_process()
        raise RuntimeError("the test machine did not boot")

    def _boot(self, initramfs, accelerator, bound):
        image, _ = kernel_image()
        serial_path = os.path.join(self.directory, "serial")
        monitor_path = os.path.join(self.directory, "monitor")
        for path in (serial_path, monitor_path):
            if os.path.exists(path):
                os.unlink(path)
        command = [
            QEMU, "-accel", accelerator, "-m", "512", "-smp", "1", "-nodefaults",
            "-machine", "pc,pcspk-audiodev=speaker",
            "-audiodev", f"wav,id=speaker,path={self.wav_path},out.frequency={self.wav_rate},"
            "out.channels=1,out.format=s16",
            "-vga", "std", "-display", "none", "-no-reboot",
            "-kernel", image, "-initrd", initramfs,
            "-append", "console=ttyS0 quiet loglevel=1 panic=-1 vga=normal nomodeset",
            "-chardev", f"socket,id=serial,path={serial_path},server=on,wait=off",
            "-serial", "chardev:serial",
            "-monitor", f"unix:{monitor_path},server=on,wait=off",
        ]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.directory, "qemu.log"), "w"))
        deadline = time.monotonic() + bound
        self.serial = self._connect(serial_path, deadline)
        self.monitor = self._connect(monitor_path, deadline)
        if self.serial is None or self.monitor is None:
            return False
        self._read_monitor(deadline)
        try:
            self._read_until(self.serial, b"guest ready", deadline)
        except TimeoutError:
            return False
        return True

    def _connect(self, path, deadline):
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                connection.connect(path)
                return connection
            except OSError:
                time.sleep(0.1)
        return None

    def _end_process(self):
        for connection in (self.serial, self.monitor):
            if connection is not None:
                connection.close()
        self.serial = self.monitor = None
        if self.process is not None and self.process.poll() is None:
            self.process.kill()  # by its own id: the one process this module started
            self.process.wait()
        self.process = None

    def stop(self):
        if self.monitor is not None and self.process.poll() is None:
            try:
                self.monitor_command("quit", timeout=5)
                self.process.wait(timeout=10)
            except (OSError, TimeoutError, subprocess.TimeoutExpired):
                pass
        self._end_process()
        shutil.rmtree(self.directory, ignore_errors=True)

    # The serial shell.

    @staticmethod
    def _read_until(connection, pattern, deadline):
        """What the connection sends up to the end of the first match of `pattern` (bytes,
        a regular expression), and the match."""
        buffer = b""
        while not (found := re.search(pattern, buffer)):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(f"no {pattern!r} in {buffer[-300:]!r}")
            connection.settimeout(remaining)
            try:
                chunk = connection.recv(65536)
            except socket.timeout:
                continue
            except ConnectionError as error:
                said = buffer[-3000:].decode(errors="replace")
                raise ConnectionError(f"{error}; the machine said last: {said}") from None
            if not chunk:
                raise TimeoutError(f"connection closed before {pattern!r}")
            buffer += chunk
        return buffer[:found.start()], found

    def shell(self, command, timeout=30, check=True):
        """Runs a command line in the guest's shell; its output without the final line end.
        With `check`, a non-zero status raises."""
        self.serial.sendall(f"{{ {command}\n}} 2>&1; echo; echo {DONE} $?\n".encode())
        output, found = self._read_until(self.serial, DONE.encode() + rb" (\d+)\n",
                                         time.monotonic() + timeout)
        text = output.decode(errors="replace")
        text = text[:-1] if text.endswith("\n") else text
        if check and int(found.group(1)) != 0:
            raise RuntimeError(f"guest command {command!r} failed ({found.group(1)}): {text}")
        return text

    def write_guest_file(self, path, data):
        # In pieces of command lines short enough for the serial line's terminal.
        self.shell(f": > {path}")
        for at in range(0, len(data), 512):
            octal = "".join(f"\\{b:03o}" for b in data[at:at + 512])
            self.shell(f"printf '{octal}' >> {path}")

    def read_guest_file(self, path, timeout=30):
        return base64.b64decode(self.shell(f"base64 {path}", timeout))

    # The monitor.

    def _read_monitor(self, deadline):
        return self._read_until(self.monitor, rb"\(qemu\) ", deadline)[0].decode(errors="replace")

    def monitor_command(self, command, timeout=30):
        self.monitor.sendall(command.encode() + b"\n")
        return self._read_monitor(time.monotonic() + timeout)

    def send_key(self, key):
        """One key as QEMU names it ("f1", "shift-tab", "alt-x", "ret")."""
        self.monitor_command(f"sendkey {key}")
        time.sleep(0.05)

    def type_text(self, text):
        """Text as the keys that type it on a US keyboard."""
        names = {" ": "spc", "\n": "ret", "\\": "backslash", ":": "shift-semicolon",
                 ".": "dot", "-": "minus", "/": "slash", "_": "shift-minus"}
        for c in text:
            key = names.get(c) or (f"shift-{c.lower()}" if c.isupper() else c)
            self.send_key(key)

    def screen_pixels(self):
        """The VGA screen as the monitor dumps it: width, height and RGB bytes."""
        path = os.path.join(self.directory, "screen.ppm")
        self.monitor_command(f"screendump {path}")
        with open(path, "rb") as dump:
            data = dump.read()
        width, height, pixels = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s(.*)", data, re.S).groups()
        return int(width), int(height), pixels
