#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite as built normally, every benchmark once
# briefly, the programs on a Linux console in a virtual machine, every fuzz target for a bounded time, and the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer. Each stage says when it starts; a
# stage that fails does not stop the ones that do not need it, and the last line sums up the
# whole. JOBS sets the number of parallel jobs (the number of processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

if (($# != 0)); then
  echo "usage: $0" >&2
  echo "  Takes no arguments. JOBS sets the parallel jobs, FUZZ_SECONDS the seconds" >&2
  echo "  of each fuzz target." >&2
  exit 2
fi

summary=()
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

start() {
  echo "==> $*"
}

# The stage's outcome for the summary: pass NAME [DETAIL], fail NAME [DETAIL], or not_run
# NAME for a stage whose build failed.
pass() {
  summary+=("$1${2:+ ($2)}")
}
fail() {
  summary+=("$1 FAILED${2:+ ($2)}")
  failed=1
}
not_run() {
  summary+=("$1 not run")
  failed=1
}

# The suite of one build tree, with CTest's counts: the tests that passed, failed and were
# skipped (CTest counts a skipped test among those that did not fail).
run_suite() {
  local name=$1 tree=$2 status=0 counts skipped failures total passed
  (cd "$tree" && ctest --output-on-failure --no-tests=error -j "$jobs") 2>&1 | tee "$log" ||
    status=$?
  counts=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  failures=${counts%% *} total=${counts##* }
  if ((status == 0)); then
    passed="$((total - skipped)) passed"
    ((skipped == 0)) || passed+=", $skipped skipped"
    pass "$name" "$passed"
  elif [[ -n $counts ]]; then
    fail "$name" "$failures of $total failed"
  else
    fail "$name" "no tests ran"
  fi
}

# Configures and builds one tree; returns whether the build went through.
build_tree() {
  local name=$1 tree=$2
  shift 2
  if cmake -S . -B "$tree" "$@" >/dev/null && cmake --build "$tree" -j "$jobs"; then
    pass "$name"
  else
    fail "$name"
    return 1
  fi
}

if ! bash scripts/setup.sh --tests; then
  echo "test.sh: FAILED at the set-up, in ${SECONDS}s"
  exit 1
fi

start "build: build/, $jobs jobs"
if build_tree build build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  start "tests: build/, $jobs jobs"
  run_suite tests build
else
  not_run tests
fi

# Every benchmark once, briefly: each must finish and print its figures (none is judged).
start "benchmarks: each once, briefly"
if [[ ! -x build/bench/deinstall_bench ]]; then
  not_run benchmarks
elif bash bench/smoke.sh build | tee "$log"; then
  pass benchmarks "$(grep -oE '[0-9]+ benchmarks ran' "$log" | cut -d' ' -f1) ran"
else
  fail benchmarks
fi

# The Linux console in a small virtual machine: fontload, the installer, the keys and the
# speaker on tty1, with the screen dumps that docs/pictures holds. Status 77 means the machine
# cannot run QEMU at all.
start "console: the programs on a Linux console in QEMU"
if [[ ! -x build/tests/recording_installer ]]; then
  not_run console
else
  status=0
  python3 -m tests.console.console_cases build --pictures build/console-pictures | tee "$log" ||
    status=$?
  counts=$(grep -oE '[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1 || true)
  if ((status == 0)); then
    pass console "$counts"
  elif ((status == 77)); then
    summary+=("console skipped ($(grep -o 'cannot run them: .*' "$log" | cut -d' ' -f4-))")
  else
    fail console "$counts"
  fi
fi

fuzz_seconds=${FUZZ_SECONDS:-25}
start "fuzzing: each fuzz target for ${fuzz_seconds} s, $jobs at once"
if bash scripts/fuzz.sh | tee "$log"; then
  pass fuzzing "$(grep -oE '^Done [0-9]+ runs' "$log" | cut -d' ' -f2) runs"
else
  fail "fuzzing"
fi

start "sanitizer build: build-sanitize/, $jobs jobs"
if build_tree "sanitizer build" build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTEXTWIN_SANITIZE=ON \
  -DTEXTWIN_BENCHMARKS=OFF; then
  start "sanitizer tests: build-sanitize/, $jobs jobs"
  run_suite "sanitizer tests" build-sanitize
else
  not_run "sanitizer tests"
fi

minutes=$((SECONDS / 60))
seconds=$((SECONDS % 60))
joined=$(printf '%s, ' "${summary[@]}")
if ((failed == 0)); then
  echo "test.sh: all passed in ${minutes}m${seconds}s: ${joined%, }"
else
  echo "test.sh: FAILED in ${minutes}m${seconds}s: ${joined%, }"
fi
exit "$failed"
