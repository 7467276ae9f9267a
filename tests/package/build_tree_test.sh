#!/bin/sh
# The build tree's bin/ as a user puts it on PATH: the programs and rateplot
# run from there, rateplot finding its package through the build's
# share/windrate-tools/ as an installed one does.
#   build_tree_test.sh BUILD_DIR SOURCE_DIR
set -eu
bin=$1/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$2/examples" && PATH="$bin:$PATH" windrate windrate wind.dmna vdi.dat --json) >"$work/windrate.json"
PATH="$bin:$PATH" rateplot "$work/windrate.json" -o "$work/windrate.pdf"
if [ "$(head -c 5 "$work/windrate.pdf")" != "%PDF-" ]; then
  echo "build/.../bin/rateplot drew no pdf"
  exit 1
fi
