#!/bin/sh
# `cpack -G DEB` makes one package with the fields dpkg needs; unpacked
# into a scratch root with `dpkg -x`, its programs run the packaged
# examples to the packaged expected reports, and it carries the licence as
# its copyright file; the wheel of the Python tools lies beside it. The maintainer is the configured PACKAGE_CONTACT, or
# one for this test where none is configured (a machine without DEBEMAIL or
# a git identity).
#   deb_test.sh CPACK BUILD_DIR SOURCE_DIR [MAINTAINER]
set -eu
cpack=$1
build=$2
source=$3
maintainer=${4:-"windrate-tools package test <package-test@localhost>"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" -D CPACK_PACKAGE_CONTACT="$maintainer" \
  >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
set -- "$work"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one package, found: $*"
  exit 1
fi
deb=$1
# The wheel of rateplot and rateseries beside it, the one the build made.
for wheel in "$build"/wheel/*.whl; do
  if [ -f "$wheel" ] && ! cmp -s "$wheel" "$work/$(basename "$wheel")"; then
    echo "the wheel $(basename "$wheel") is not beside the package"
    exit 1
  fi
done

for field in Package Version Architecture Maintainer Installed-Size Depends Section Priority Description; do
  value=$(dpkg-deb --field "$deb" "$field")
  if [ -z "$value" ]; then
    echo "the package has no $field field"
    exit 1
  fi
done
if [ "$(dpkg-deb --field "$deb" Package)" != windrate-tools ] ||
  [ "$(dpkg-deb --field "$deb" Maintainer)" != "$maintainer" ] ||
  [ "$(dpkg-deb --field "$deb" Architecture)" != "$(dpkg --print-architecture)" ] ||
  ! dpkg-deb --field "$deb" Depends | grep -q 'libc6' ||
  ! dpkg-deb --field "$deb" Depends | grep -q 'python3-matplotlib'; then
  dpkg-deb --info "$deb"
  exit 1
fi

dpkg -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/windrate-tools/copyright
if ! grep -q '^License: Expat$' "$copyright" ||
  ! grep -q '^ Permission is hereby granted' "$copyright"; then
  echo "the package's copyright file does not carry the licence:"
  cat "$copyright" 2>&1
  exit 1
fi
. "$source/tests/package/check_installed.sh"
check_installed "$work/root/usr" "$source" "$build"
