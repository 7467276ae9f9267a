#!/bin/sh
# `cmake --install` into a scratch prefix: the programs in bin/, their man
# pages where man finds them, and the installed programs run the installed
# examples to the installed expected reports.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu
cmake=$1
build=$2
source=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
. "$source/tests/package/check_installed.sh"
check_installed "$prefix" "$source" "$build"
