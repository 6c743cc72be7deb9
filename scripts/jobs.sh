# Sourced by the scripts: `jobs`, the number of parallel jobs for builds and tests, from
# JOBS when it is set (JOBS=2 bash scripts/test.sh), else the number of processors.
jobs=${JOBS:-$(nproc)}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number above 0, not '$jobs'" >&2
  exit 2
fi
