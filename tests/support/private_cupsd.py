"""A CUPS server of the test's own, as the C++ tests run it (tests/support/private_cupsd.h),
through the build's program private_cupsd: one raw queue, the server's default destination,
that prints to /dev/null and keeps every job's document in the spool.

    with PrivateCupsd("office") as cupsd:
        env["CUPS_SERVER"] = cupsd.socket
        ...
        assert cupsd.documents() == [b"..."]
"""

import glob
import os
import subprocess

PROGRAM = os.path.join(os.environ["TEXTWIN_BUILD"], "tests", "private_cupsd")


class PrivateCupsd:
    def __init__(self, queue):
        self.queue = queue
        self.process = None
        self.root = None
        self.socket = None

    def __enter__(self):
        # The program runs until its standard input ends: it stops the server then.
        self.process = subprocess.Popen([PROGRAM, self.queue], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.root = self.process.stdout.readline().rstrip("\n")
        if not self.root:
            self.process.stdin.close()
            raise AssertionError(f"the private cupsd did not start: {self.process.stderr.read()}")
        self.socket = os.path.join(self.root, "cups.sock")
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.process.stderr.close()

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
