#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# (default 30) on its committed corpus in fuzz/corpus/.
#   fuzz/run.sh [SECONDS [TARGET...]]      targets: lines fixed_lines wind_field
#                                          reference profile_grids case_grids
#                                          (default all)
#   FUZZ_PARALLEL=1 fuzz/run.sh ...        the targets at the same time, one core each
#   FUZZ_FORK=N fuzz/run.sh ...            N parallel jobs for each target
#   FUZZ_MAX_LEN=BYTES fuzz/run.sh ...     the longest input (default 2 MiB)
# New inputs that reach new code are kept in build-fuzz/corpus/<target>/, the
# output in build-fuzz/logs/<target>.log. A crash, a sanitizer report, a leak
# or a time-out leaves its input in build-fuzz/artifacts/<target>/ and makes
# the script fail. Installs clang and libFuzzer first where they are missing.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=${*:-lines fixed_lines wind_field reference profile_grids case_grids}

scripts/install-packages.sh build fuzz
flags="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo"
if [ -n "${CI:-}" ]; then
  flags="$flags -DWARNINGS_AS_ERRORS=ON"
fi
# shellcheck disable=SC2086
cmake -S fuzz -B build-fuzz $flags
cmake --build build-fuzz -j "${JOBS:-4}"

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fork=""
[ -n "${FUZZ_FORK:-}" ] && fork="-fork=$FUZZ_FORK"
# The longest input: 2 MiB, so that a line longer than the line reader's
# first block of 1 MiB, which makes its buffer grow, is within reach. Set
# here rather than taken from the largest seed, as libFuzzer would.
max_len=${FUZZ_MAX_LEN:-2097152}
mkdir -p build-fuzz/logs

# Runs one target; its exit status is the fuzzer's.
fuzz_target() {
  mkdir -p "build-fuzz/corpus/$1" "build-fuzz/artifacts/$1"
  # The first corpus folder receives the new inputs; the committed one is only read.
  # shellcheck disable=SC2086
  "build-fuzz/${1}_fuzzer" $fork -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/gridfile.dict -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$1/" \
    "build-fuzz/corpus/$1" "fuzz/corpus/$1" >"build-fuzz/logs/$1.log" 2>&1
}

# Prints how a target's run ended: its last status line and its executions,
# or the end of its log.
summary() {
  log="build-fuzz/logs/$1.log"
  if [ "$2" = 0 ]; then
    echo "== $1: $(grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1)"
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    tail -n 40 "$log"
    echo "== $1 FAILED, its input is in build-fuzz/artifacts/$1/"
  fi
}

failed=""
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  for target in $targets; do
    rm -f "build-fuzz/logs/$target.status"
    (status=0; fuzz_target "$target" || status=$?; echo "$status" >"build-fuzz/logs/$target.status") &
  done
  echo "== running $targets for $seconds s each, at the same time"
  wait
  for target in $targets; do
    status=$(cat "build-fuzz/logs/$target.status")
    summary "$target" "$status"
    [ "$status" = 0 ] || failed="$failed $target"
  done
else
  for target in $targets; do
    echo "== running $target for $seconds s"
    status=0
    fuzz_target "$target" || status=$?
    summary "$target" "$status"
    [ "$status" = 0 ] || failed="$failed $target"
  done
fi
if [ -n "$failed" ]; then
  echo "fuzz/run.sh: failed:$failed" >&2
  exit 1
fi
