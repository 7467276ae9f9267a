#!/bin/sh
# The Wine prefix of a test run in the build folder:
#   wine_prefix.sh ENV start   makes a new prefix and keeps a wineserver running
#   wine_prefix.sh ENV stop    ends that wineserver and every process in the prefix
# ENV is the environment file that the wrappers of the programs read.
set -eu
. "$1"
case $2 in
start)
  # A server left from an interrupted run would serve the old prefix.
  "$WINESERVER" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  log=$WINEPREFIX/boot.log
  # Wine starts slowly only with a new server: this one stays for a minute
  # after the last program ends, so that every program of the run starts
  # fast and an interrupted run leaves nothing behind for long. Its output
  # goes to the log, so that nothing holds the test's output open.
  "$WINESERVER" -p60 </dev/null >"$log" 2>&1
  run_wine wineboot --init </dev/null >>"$log" 2>&1 || {
    cat "$log"
    exit 1
  }
  ;;
stop)
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  ;;
*)
  echo "usage: wine_prefix.sh ENV start|stop" >&2
  exit 2
  ;;
esac
