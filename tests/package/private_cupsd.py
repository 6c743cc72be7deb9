"""A CUPS server of the test's own: the system's cupsd with its configuration, spool and
socket in a directory of the test's, as the C++ tests run it (tests/support/private_cupsd.h),
with one raw queue that prints to /dev/null and keeps every job's document in the spool.

    with PrivateCupsd(directory, "office") as cupsd:
        env["CUPS_SERVER"] = cupsd.socket
        ...
        assert cupsd.documents() == [b"..."]
"""

import glob
import os
import signal
import socket
import subprocess
import time

CUPSD = "/usr/sbin/cupsd"
PATIENCE = 30


class PrivateCupsd:
    def __init__(self, directory, queue):
        self.root = directory
        self.queue = queue
        self.socket = os.path.join(directory, "cups.sock")
        self.process = None

    def __enter__(self):
        if not os.access(CUPSD, os.X_OK):
            raise AssertionError(f"{CUPSD} is missing: scripts/setup.sh installs package cups")
        # User lp, who runs the jobs, reaches the spool through this directory.
        os.chmod(self.root, 0o755)
        for sub in ("conf", "spool/tmp", "cache", "state", "log"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        self._write("conf/cupsd.conf",
                    f"Listen {self.socket}\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                    "DefaultAuthType None\nPreserveJobFiles Yes\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                    "</Policy>\n")
        places = {"ServerRoot": "conf", "RequestRoot": "spool", "TempDir": "spool/tmp",
                  "CacheDir": "cache", "StateDir": "state", "ErrorLog": "log/error_log",
                  "AccessLog": "log/access_log", "PageLog": "log/page_log",
                  "Printcap": "state/printcap"}
        self._write("conf/cups-files.conf",
                    "User lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n"
                    "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n" +
                    "".join(f"{key} {os.path.join(self.root, place)}\n"
                            for key, place in places.items()))
        self._write("conf/printers.conf",
                    f"<DefaultPrinter {self.queue}>\nDeviceURI file:///dev/null\nState Idle\n"
                    f"Accepting Yes\nShared No\n</DefaultPrinter>\n")
        with open(os.path.join(self.root, "log", "output"), "wb") as output:
            self.process = subprocess.Popen(
                [CUPSD, "-f", "-c", os.path.join(self.root, "conf", "cupsd.conf"),
                 "-s", os.path.join(self.root, "conf", "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + PATIENCE
        while not self._answers():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise AssertionError(f"cupsd does not answer on {self.socket}:\n{self.log()}")
            time.sleep(0.02)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def documents(self):
        """The documents of the jobs the server took, in the order it numbered them."""
        found = []
        for path in sorted(glob.glob(os.path.join(self.root, "spool", "d*-001"))):
            with open(path, "rb") as document:
                found.append(document.read())
        return found

    def log(self):
        """What cupsd said and logged, to explain a failure."""
        said = ""
        for name in ("output", "error_log"):
            path = os.path.join(self.root, "log", name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    said += f.read()[-4000:]
        return said

    def _answers(self):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            return connection.connect_ex(self.socket) == 0

    def _write(self, name, text):
        with open(os.path.join(self.root, name), "w") as f:
            f.write(text)
