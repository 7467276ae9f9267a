#!/bin/sh
# Installs what the tests need (scripts/install-packages.sh), then builds
# everything from scratch and runs every test, through the workflow presets
# of CMakePresets.json:
#   scripts/test.sh               release build in build/release/
#   SANITIZE=1 scripts/test.sh    AddressSanitizer and UBSan build in build/sanitize/
#   WINDOWS=1 scripts/test.sh     Windows build in build/windows/, tested under
#                                 Wine and packed into build/packages/
#   DEB=1 scripts/test.sh         release build, tested, then packed as a
#                                 Debian package into build/packages/
# which is `cmake --workflow --preset release|sanitize|windows|deb --fresh` on
# all cores (CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL override that).
# WARNINGS_AS_ERRORS=ON in the environment turns warnings into errors.
set -eu
cd "$(dirname "$0")/.."
preset=release
kinds="build test"
if [ "${SANITIZE:-0}" = 1 ]; then
  preset=sanitize
  kinds="$kinds sanitize"
elif [ "${WINDOWS:-0}" = 1 ]; then
  preset=windows
  kinds="$kinds windows"
elif [ "${DEB:-0}" = 1 ]; then
  preset=deb
fi
# shellcheck disable=SC2086
scripts/install-packages.sh $kinds
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"
exec cmake --workflow --preset "$preset" --fresh
