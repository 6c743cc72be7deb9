#!/usr/bin/env bash
# Builds the fuzz target of the install script's runs with clang (libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs it for a bounded time, 50 seconds unless
# FUZZ_SECONDS says otherwise (at most 60). The build goes to FUZZ_BUILD_DIR, build-fuzz by
# default. Ends with the number of inputs run; a finding stops it with status 1 and leaves
# the input that broke the runs in the build directory. JOBS sets the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

seconds=${FUZZ_SECONDS:-50}
if ((seconds > 60)); then
  seconds=60
fi
build=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian package clang)" >&2
  exit 1
fi

cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

# New inputs go to a corpus of the build; the seeds in the tree stay as they are.
corpus="$build/corpus"
mkdir -p "$corpus"
log="$build/fuzz_runs.log"
status=0
"$build/fuzz_runs" "$corpus" tests/fuzz/seeds -dict=tests/fuzz/keywords.dict -max_len=4096 \
  -max_total_time="$seconds" -artifact_prefix="$build/" -print_final_stats=1 >"$log" 2>&1 ||
  status=$?
if ((status != 0)); then
  tail -n 40 "$log" >&2
  echo "fuzz.sh: the runs broke on an input; see $log" >&2
  exit 1
fi
grep -E '^Done [0-9]+ runs' "$log"
