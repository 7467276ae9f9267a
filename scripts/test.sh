#!/bin/sh
# Builds everything from scratch and runs every test.
#   scripts/test.sh               release build in build/
#   SANITIZE=1 scripts/test.sh    AddressSanitizer and UBSan build in build-sanitize/
set -eu
cd "$(dirname "$0")/.."
dir=build
flags="-DCMAKE_BUILD_TYPE=Release"
if [ "${SANITIZE:-0}" = 1 ]; then
  dir=build-sanitize
  flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON"
  # A grid too large to hold must get the programs' own memory message, not
  # the sanitizer's report.
  export ASAN_OPTIONS="allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
if [ -n "${CI:-}" ]; then
  flags="$flags -DWARNINGS_AS_ERRORS=ON"
fi
# shellcheck disable=SC2086
cmake -S . -B "$dir" $flags
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
