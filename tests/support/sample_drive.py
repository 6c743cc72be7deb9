"""Drive C: as the installer's tests and benchmarks lay it out: the sample package in
C:\\QUARVEL and the directories of the compiler to install into in C:\\TC."""

import os
import shutil


def lay_out_drive_c(drive_c, sample):
    """Fills the directory `drive_c` (made if missing) and returns the package's
    directory."""
    package = os.path.join(drive_c, "QUARVEL")
    shutil.copytree(sample, package)
    for directory in ("BIN", "INCLUDE", "LIB"):
        os.makedirs(os.path.join(drive_c, "TC", directory))
    return package
