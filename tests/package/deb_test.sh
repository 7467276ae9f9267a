#!/bin/sh
# `cpack -G DEB` makes one package with the fields dpkg needs; unpacked
# into a scratch root with `dpkg -x`, its programs run the packaged
# examples to the packaged expected reports.
#   deb_test.sh CPACK BUILD_DIR SOURCE_DIR
set -eu
cpack=$1
build=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
set -- "$work"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one package, found: $*"
  exit 1
fi
deb=$1

for field in Package Version Architecture Maintainer Installed-Size Depends Section Priority Description; do
  value=$(dpkg-deb --field "$deb" "$field")
  if [ -z "$value" ]; then
    echo "the package has no $field field"
    exit 1
  fi
done
if [ "$(dpkg-deb --field "$deb" Package)" != windrate-tools ] ||
  [ "$(dpkg-deb --field "$deb" Architecture)" != "$(dpkg --print-architecture)" ] ||
  ! dpkg-deb --field "$deb" Depends | grep -q 'libc6' ||
  ! dpkg-deb --field "$deb" Depends | grep -q 'python3-matplotlib'; then
  dpkg-deb --info "$deb"
  exit 1
fi

dpkg -x "$deb" "$work/root"
. "$source/tests/package/check_installed.sh"
check_installed "$work/root/usr" "$source"
