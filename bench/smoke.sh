#!/usr/bin/env bash
# Runs every benchmark once, briefly (small sizes, one round), so that none stops working
# unnoticed: each must end with status 0 and print its figures. No figure is judged; the
# figures printed are the benchmarks' own. A file in bench/ that no line below runs (itself
# or through the script that drives it) fails the stage, so a new benchmark cannot be left
# out.
#
#     bash bench/smoke.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
# The Python benchmarks run as modules of the source tree, which gets no bytecode caches.
export PYTHONDONTWRITEBYTECODE=1
build=$(realpath "${1:-build}")

# Each benchmark: the files of bench/ it covers, and its brief command.
runs=(
  "copy_file_bench.cpp|$build/bench/copy_file_bench --quick"
  "deinstall_bench.cpp numbered_files.h|$build/bench/deinstall_bench --quick"
  "path_lookup_bench.cpp|$build/bench/path_lookup_bench --quick"
  "terminal_bytes_bench.cpp|$build/bench/terminal_bytes_bench"
  "text_viewer_bench.cpp|$build/bench/text_viewer_bench"
  "music_drift_bench.cpp|$build/bench/music_drift_bench 2"
  "library_soak.cpp|$build/bench/library_soak 200"
  "window_move_bench.py window_move_loop.cpp|python3 -m bench.window_move_bench $build --frames 200 --rounds 1"
  "terminal_session_bytes.py ncurses_replay.cpp|python3 -m bench.terminal_session_bytes $build"
  "installer_session.py|python3 -m bench.installer_session $build 1"
  "command_start_bench.py|python3 -m bench.command_start_bench $build 3"
  "command_run_bench.cpp|$build/bench/command_run_bench $build/bin 3"
  "large_package_sessions.py|python3 -m bench.large_package_sessions $build 1"
  "installer_soak.py|python3 -m bench.installer_soak $build 2"
  "startup_bench.py|python3 -m bench.startup_bench $build/bin --rounds 1"
  "screen_front_ends_bench.py|python3 -m bench.screen_front_ends_bench $build --moves 200 --samples 5"
)

covered=" smoke.sh CMakeLists.txt __init__.py "
failed=()
for run in "${runs[@]}"; do
  covered+="${run%%|*} "
done
for file in bench/*; do
  name=$(basename "$file")
  if [[ $covered != *" $name "* ]]; then
    failed+=("$name (run by no line of bench/smoke.sh)")
  fi
done

for run in "${runs[@]}"; do
  command=${run#*|}
  echo "--> $command"
  output=$(timeout 900 $command 2>&1)
  status=$?
  echo "$output"
  if ((status != 0)) || [[ -z $output ]]; then
    failed+=("${command%% --*} (status $status)")
  fi
done

if ((${#failed[@]} > 0)); then
  printf 'bench/smoke.sh: FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "bench/smoke.sh: ${#runs[@]} benchmarks ran"
