#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time from its seed corpus in tests/fuzz/seeds, JOBS of them at
# once: FUZZ_SECONDS each, 25 unless it says otherwise (at most 60). The build goes to
# FUZZ_BUILD_DIR, build-fuzz by default, and with it the corpus each target grew, its log and
# the input of a finding. Prints a line per target (its runs, runs per second, and the edges
# and features libFuzzer saw) and ends with the sum of the runs; a finding makes it end with
# status 1 after every target has run.
#
# --coverage: instead, builds the targets with clang's source coverage into
# FUZZ_BUILD_DIR-coverage, runs each once over its seeds and the corpus grown so far, and
# prints the lines and branches of the code under each target that the inputs reach.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

if (($# > 1)) || [[ $# == 1 && $1 != --coverage ]]; then
  echo "usage: $0 [--coverage]" >&2
  echo "  --coverage  instead of a run, the code the inputs reach" >&2
  echo "  FUZZ_SECONDS sets each target's seconds, JOBS the targets at once" >&2
  exit 2
fi

seconds=${FUZZ_SECONDS:-25}
if ((seconds > 60)); then
  seconds=60
fi
# Absolute paths: a target may change its working directory (the drive map's relative
# directories are read from there).
mkdir -p "${FUZZ_BUILD_DIR:-build-fuzz}"
build=$(realpath "${FUZZ_BUILD_DIR:-build-fuzz}")
seeds=$PWD/tests/fuzz/seeds

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian package clang)" >&2
  exit 1
fi

configure_and_build() {
  local tree=$1
  shift
  cmake -S tests/fuzz -B "$tree" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$tree" -j "$jobs" >/dev/null
  read_targets "$tree/targets.tsv"
}

# The targets as tests/fuzz/CMakeLists.txt lists them, which writes their table beside the
# build: each target's run options and the code it is there to reach.
targets=()
declare -A options reaches
read_targets() {
  local name run_options sources
  while IFS=$'\t' read -r name run_options sources; do
    targets+=("$name")
    options[$name]=$run_options
    reaches[$name]=$sources
  done <"$1"
}

# One target for the time given; its log in $build/NAME.log.
fuzz_one() {
  local target=$1 corpus="$build/corpus/$1"
  mkdir -p "$corpus" "$build/findings" "$build/tmp"
  # shellcheck disable=SC2086 # the options are words
  TMPDIR="$build/tmp" "$build/$target" "$corpus" "$seeds/$target" ${options[$target]} \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" >"$build/$target.log" 2>&1
}

# The figures of a finished run: runs, runs per second, edges and features.
figures() {
  local log="$build/$1.log"
  local runs per_second coverage
  runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  per_second=$(grep -oE '^stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' ||
    echo 0)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  echo "$1: $runs runs, $per_second per second, ${coverage:-cov: ? ft: ?}"
}

coverage_report() {
  local tree="$build-coverage" target profiles
  if ! command -v llvm-cov >/dev/null || ! command -v llvm-profdata >/dev/null; then
    echo "fuzz.sh: llvm-cov and llvm-profdata are needed (Debian package llvm)" >&2
    exit 1
  fi
  configure_and_build "$tree" -DFUZZ_COVERAGE=ON
  for target in "${targets[@]}"; do
    profiles="$tree/$target.profraw"
    mkdir -p "$build/corpus/$target" "$tree/tmp"
    TMPDIR="$tree/tmp" LLVM_PROFILE_FILE="$profiles" "$tree/$target" -runs=0 \
      "$build/corpus/$target" "$seeds/$target" >"$tree/$target.log" 2>&1
    llvm-profdata merge -sparse "$profiles" -o "$tree/$target.profdata"
    echo "== $target"
    # shellcheck disable=SC2086 # the sources are words
    llvm-cov report "$tree/$target" -instr-profile="$tree/$target.profdata" \
      ${reaches[$target]} | tail -n +3 |
      awk '$1 !~ /^-/ { print "   " $1 ": lines " $10 ", branches " $13 }'
  done
}

if [[ ${1:-} == --coverage ]]; then
  coverage_report
  exit 0
fi

configure_and_build "$build"
rm -rf "$build/findings" "$build/tmp"
export build seconds seeds
export -f fuzz_one
declare -p options >"$build/options.sh"
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c "source '$build/options.sh'; fuzz_one {}" || status=$?

total=0
for target in "${targets[@]}"; do
  figures "$target"
  runs=$(figures "$target" | grep -oE '^[a-z_]+: [0-9]+' | grep -oE '[0-9]+$')
  total=$((total + runs))
done
if ((status != 0)); then
  for target in "${targets[@]}"; do
    if ! grep -q '^Done [0-9]* runs' "$build/$target.log"; then
      tail -n 30 "$build/$target.log" >&2
      echo "fuzz.sh: $target broke; its log is $build/$target.log," \
        "the input in $build/findings" >&2
    fi
  done
  exit 1
fi
echo "Done $total runs"
