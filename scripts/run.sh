#!/usr/bin/env bash
# Sets up, builds, and starts the installer on the sample package QUARVEL 1.4, in a scratch
# directory of its own: drive C: is scratch/c, holding the package in C:\QUARVEL and a
# compiler's directories C:\TC\BIN, C:\TC\INCLUDE and C:\TC\LIB to install into.
# Nothing outside scratch/ is touched, and the drive is kept from one run to the next, so
# that a second run can remove what the first installed; --fresh starts it anew. It sets
# up only what the programs need; JOBS sets the number of parallel build jobs. Each stage
# says when it starts, and on a terminal the build shows its own progress.
#
# BUILD_DIR and SCRATCH_DIR name other places for the build tree and the scratch directory
# (the tests use them, so as not to touch a user's own).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh

fresh=0
for argument in "$@"; do
  case $argument in
    --fresh) fresh=1 ;;
    *)
      echo "usage: $0 [--fresh]" >&2
      echo "  --fresh  a new scratch drive, the old one deleted" >&2
      exit 2
      ;;
  esac
done

build=${BUILD_DIR:-$root/build}
scratch=${SCRATCH_DIR:-$root/scratch}

start() {
  echo "==> $*"
}

# The build's own output on a terminal; elsewhere (a log, a pipe) only the stage lines.
quiet_unless_terminal() {
  if [[ -t 1 ]]; then
    "$@"
  else
    "$@" >/dev/null
  fi
}

start "setting up: checking the tools the programs need (scripts/setup.sh)"
bash scripts/setup.sh
start "configuring the build in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
start "building the installer, the command interpreter and the sample package"
quiet_unless_terminal cmake --build "$build" -j "$jobs" --target installer textwin-command sample

drive_c=$scratch/c
if ((fresh)); then
  rm -rf "$drive_c"
fi
if [[ -d $drive_c ]]; then
  start "drive C: is $drive_c, kept from the last run (--fresh starts a new one)"
else
  start "making drive C: in $drive_c"
fi
mkdir -p "$drive_c/QUARVEL" "$drive_c/TC/BIN" "$drive_c/TC/INCLUDE" "$drive_c/TC/LIB"
cp "$build"/sample/quarvel/* "$drive_c/QUARVEL/"

start "starting the installer in C:\\QUARVEL"
cd "$drive_c/QUARVEL"
export TEXTWIN_DRIVES="C=$drive_c"
status=0
"$build/bin/installer" || status=$?
echo "installer ended with status $status; drive C: is $drive_c"
exit "$status"
