#!/usr/bin/env python3
"""Makes a sample package ready to install: its script, its screen file and its archives.

    make_sample.py SOURCE_DIR OUTPUT_DIR

SOURCE_DIR holds install.sys, install.scr.txt (the picture, UTF-8 text of at most 25 lines
of 80 columns, in characters that code page 437 has) and files/<archive>/ folders; each
folder becomes <ARCHIVE>.ZIP, made with the real zip.
"""
import pathlib
import shutil
import subprocess
import sys

COLUMNS, ROWS = 80, 25

# Folder of files/ -> archive name, as install.sys names them.
ARCHIVES = {
    "main": "QMAIN.ZIP",
    "libtc": "QLIBTC.ZIP",
    "libtcpp": "QLIBTCPP.ZIP",
    "include": "QHEAD.ZIP",
    "shared": "QSHARED.ZIP",
}


def screen_record(picture: str) -> bytes:
    """One 2000-byte character map: row after row, blanks where the picture has none."""
    lines = picture.splitlines()
    if len(lines) > ROWS or any(len(line) > COLUMNS for line in lines):
        raise SystemExit(f"the picture must fit {COLUMNS}x{ROWS}")
    rows = [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))
    return "".join(rows).encode("cp437")


def main() -> None:
    source, output = (pathlib.Path(arg) for arg in sys.argv[1:3])
    output.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(source / "install.sys", output / "install.sys")
    picture = (source / "install.scr.txt").read_text(encoding="utf-8")
    (output / "install.scr").write_bytes(screen_record(picture))
    for folder, archive in ARCHIVES.items():
        target = output / archive
        target.unlink(missing_ok=True)
        files = sorted(str(path) for path in (source / "files" / folder).iterdir())
        subprocess.run(["zip", "-q", "-j", "-X", str(target), *files], check=True)


if __name__ == "__main__":
    main()
