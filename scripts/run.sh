#!/usr/bin/env bash
# Sets up, builds, and starts the installer on the sample package QUARVEL 1.4, in a scratch
# directory of its own: drive C: is scratch/c, the package lies in C:\QUARVEL, and the
# installer offers to install into C:\TC. Nothing outside scratch/ is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target installer command sample >/dev/null

drive_c=$root/scratch/c
rm -rf "$drive_c"
mkdir -p "$drive_c/QUARVEL"
cp build/sample/quarvel/* "$drive_c/QUARVEL/"

cd "$drive_c/QUARVEL"
export TEXTWIN_DRIVES="C=$drive_c"
status=0
"$root/build/bin/installer" || status=$?
echo "installer ended with status $status; drive C: is $drive_c"
exit "$status"
