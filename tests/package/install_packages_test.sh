#!/bin/sh
# scripts/install-packages.sh against a list of its own, on a PATH of stand-ins
# that record what would run: nothing at all when every package is there,
# apt-get update and install of exactly the missing ones as root or through
# sudo, a message naming them where no apt-get (or no way to root) exists,
# and a usage error for an unknown kind.
#   install_packages_test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts" "$work/tools"
cp "$source/scripts/install-packages.sh" "$work/scripts/"
cat >"$work/scripts/packages.txt" <<LIST
# a comment
alpha  pkg-there    command  sh
alpha  pkg-file     file     $work/scripts/pack*.txt
alpha  pkg-gone     command  no-such-program-here
beta   pkg-gone     command  no-such-program-here
beta   pkg-nofile   file     $work/nothing/*
LIST
# The tools the script uses, and no apt-get or sudo unless a case adds one.
for tool in sh awk dirname grep uniq tr cat env locale; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
printf '#!/bin/sh\necho 0\n' >"$work/tools/id"
stub() {  # stub NAME: a stand-in that logs its arguments and runs the rest
  printf '#!/bin/sh\necho "%s $*" >>"%s/log"\n[ "%s" = sudo ] && exec "$@"\nexit 0\n' "$1" "$work" "$1" >"$work/tools/$1"
  chmod +x "$work/tools/$1"
}
chmod +x "$work/tools/id"
failed=0
# expect NAME CODE OUTPUT LOG KIND...: runs the script, compares its exit code,
# its output (both streams) and the stand-ins' log.
expect() {
  name=$1 code=$2 output=$3 log=$4
  shift 4
  rm -f "$work/log"
  touch "$work/log"
  got=0
  PATH="$work/tools" "$work/scripts/install-packages.sh" "$@" >"$work/out" 2>&1 || got=$?
  if [ "$got" != "$code" ] || [ "$(cat "$work/out")" != "$output" ] || [ "$(cat "$work/log")" != "$log" ]; then
    echo "FAIL  $name: exit code $got, output:"
    cat "$work/out"
    echo "log:"
    cat "$work/log"
    failed=1
  else
    echo "ok    $name"
  fi
}
me=scripts/install-packages.sh
expect "no apt-get: the missing named" 1 \
  "$me: no apt-get on this machine; install these (Debian's names) by other means: pkg-gone pkg-nofile" "" alpha beta
stub apt-get
expect "as root: update, then the missing once each" 0 \
  "$me: installing, for alpha beta: pkg-gone pkg-nofile" \
  "apt-get update -q
apt-get install -y -q --no-install-recommends pkg-gone pkg-nofile" alpha beta
printf '#!/bin/sh\n' >"$work/tools/no-such-program-here"
chmod +x "$work/tools/no-such-program-here"
expect "all there: nothing runs" 0 "" "" alpha
printf '#!/bin/sh\necho 1000\n' >"$work/tools/id"
expect "not root, no sudo" 1 "$me: needs root or sudo to install: pkg-nofile" "" beta
stub sudo
expect "not root: through sudo" 0 "$me: installing, for beta: pkg-nofile" \
  "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
apt-get update -q
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends pkg-nofile
apt-get install -y -q --no-install-recommends pkg-nofile" beta
expect "unknown kind" 2 "$me: no kind 'gamma' in scripts/packages.txt" "" alpha gamma
# Odd kinds: a comment's mark, nothing, an escape that would spell a kind.
expect "a comment's mark is no kind" 2 "$me: no kind '#' in scripts/packages.txt" "" '#'
expect "an empty kind" 2 "$me: no kind '' in scripts/packages.txt" "" ''
expect "an escape is not read" 2 "$me: no kind '\\x61lpha' in scripts/packages.txt" "" '\x61lpha'
exit "$failed"
