#!/usr/bin/env python3
"""The sample installation's and the showcase's bytes to the terminal, ours against
ncurses's: the installation is typed in tmux at 80 x 25 (one character typed into the path
field and taken back on the way), then the showcase's pages are opened one after another,
the screen is read at every wait, and bench/ncurses_replay replays those screens
through our renderer and through ncurses, for each terminal of TERMINALS: xterm-256color
(bce and rep) and screen (neither bce nor rep).

    bench/terminal_session_bytes.py [BUILD_DIR]
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
sys.path.insert(0, str(HERE))
from installer_session import fresh_drive  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402

# The text each step waits for, the keys then typed, and what the screen after them is: a
# screen after a child process drew, or the one after the typed character.
STEPS = (("Enter Destination drive:", ("c", "Enter"), ""), ("HIT ANY KEY", ("x",), ""),
         ("Default is install", ("1", "Enter"), ""), ("Default Turbo C", ("1", "Enter"), ""),
         ("Main path:", ("x",), "key"), ("Main path:", ("BSpace",), ""),
         ("Main path:", ("Enter",), ""), ("Path Correct Y/N ?", ("Y", "Enter"), ""),
         ("Continue With", ("Y", "Enter"), "child"), ("is now Install.", ("x",), ""))


TERMINALS = ("xterm-256color", "screen")


# The showcase: the text each step waits for (None: the screen once it settles), and the
# keys then typed: each page opened from the main menu and left again.
SHOWCASE_STEPS = (("Main menu", ("1", "Enter")), ("Moving window", ("Escape",)),
                  ("Main menu", ("2", "Enter")), ("Member (Y/N):", ("Escape",)),
                  ("Form left with Esc", ("Enter",)), ("Main menu", ("3", "Enter")),
                  ("Wrap long lines", ("Enter",)), ("# The project's README", ("Escape",)),
                  (None, ("Escape",)), ("Main menu", ("4", "Enter")),
                  ("Music file:", ("Escape",)), ("Main menu", ("5", "Enter")),
                  ("Print preview", ("Escape",)), ("Main menu", ("Escape",)))


def settled(session, longest=3.0):
    """The screen once it stops changing (a moving window is taken as it is after
    `longest` seconds)."""
    last = None
    deadline = time.monotonic() + longest
    while True:
        now = (session.cells(), session.cursor())
        if now == last or time.monotonic() > deadline:
            return now
        last = now
        time.sleep(0.15)


def frame(cells, cursor, mark):
    column, row, shown = cursor
    lines = [f"frame {int(mark == 'child')} {int(mark == 'key')} {column} {row} {int(shown)}"]
    for cells_of_row in cells:
        lines.append("".join(f"{7 if c.attribute is None else c.attribute:02x}{c.text}"
                             for c in cells_of_row[:80]))
    return "\n".join(lines) + "\n"


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
    with tempfile.TemporaryDirectory(prefix="session-bytes-") as root:
        drive = fresh_drive(build / "sample" / "quarvel", pathlib.Path(root))
        env = dict(os.environ, COMSPEC=str(build / "bin" / "textwin-command"),
                   TEXTWIN_DRIVES=f"C={drive}")
        session = TmuxSession(["sh", "-c", 'exec "$0" 2>/dev/null',
                               str(build / "bin" / "installer")], cwd=drive / "QUARVEL", env=env)
        frames = []
        with session:
            mark = ""
            for text, keys, next_mark in STEPS:
                session.wait_for(text, timeout=30)
                cells, cursor = settled(session)
                frames.append(frame(cells, cursor, mark))
                session.send_keys(*keys)
                mark = next_mark
            session.wait_exit(timeout=30)
        showcase_dir = pathlib.Path(root) / "showcase"
        showcase_dir.mkdir()
        (showcase_dir / "README.md").write_text("# The project's README\nIts second line.\n")
        showcase_env = dict(env)
        del showcase_env["TEXTWIN_DRIVES"]  # drive C: is the directory it starts in
        session = TmuxSession([str(build / "bin" / "showcase")], cwd=showcase_dir,
                              env=showcase_env)
        with session:
            mark = "child"  # a new program: what the terminal shows is not known
            for text, keys in SHOWCASE_STEPS:
                if text:
                    session.wait_for(text, timeout=30)
                cells, cursor = settled(session)
                frames.append(frame(cells, cursor, mark))
                session.send_keys(*keys)
                mark = ""
            session.wait_exit(timeout=30)
        path = pathlib.Path(root) / "frames"
        path.write_text("".join(frames), encoding="utf-8")
        for term in TERMINALS:
            subprocess.run([str(build / "bench" / "ncurses_replay"), str(path), term], check=True)


if __name__ == "__main__":
    main()
