#!/usr/bin/env bash
# Sets up, builds, and starts the installer on the sample package QUARVEL 1.4, in a scratch
# directory of its own: drive C: is scratch/c, holding the package in C:\QUARVEL and a
# compiler's directories C:\TC\BIN, C:\TC\INCLUDE and C:\TC\LIB to install into.
# Nothing outside scratch/ is touched. It sets up only what the programs need; JOBS sets
# the number of parallel build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target installer command sample >/dev/null

drive_c=$root/scratch/c
rm -rf "$drive_c"
mkdir -p "$drive_c/QUARVEL" "$drive_c/TC/BIN" "$drive_c/TC/INCLUDE" "$drive_c/TC/LIB"
cp build/sample/quarvel/* "$drive_c/QUARVEL/"

cd "$drive_c/QUARVEL"
export TEXTWIN_DRIVES="C=$drive_c"
status=0
"$root/build/bin/installer" || status=$?
echo "installer ended with status $status; drive C: is $drive_c"
exit "$status"
