#!/bin/sh
# Runs each program on its example test folder and compares the report, its
# JSON document and the exit code with the committed ones, then checks that
# every report the README and the pages in docs/ show is the committed file
# it names, byte for byte.
#   scripts/examples.sh                  installs what building needs, builds the
#                                        release preset on all cores, runs
#                                        build/release/bin, shows each text report and
#                                        writes the example series' report
#   scripts/examples.sh BIN [EXAMPLES]   runs the programs in BIN on the folders in EXAMPLES
# EXAMPLES defaults to examples/ of the source tree; the README and docs/ are
# the ones beside it (in an installation all lie in the doc folder).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
show=0
if [ $# -eq 0 ]; then
  show=1
  "$root/scripts/install-packages.sh" build
  cd "$root"
  export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
  cmake --preset release
  cmake --build --preset release --target windrate profrate peakrate
  bin=$root/build/release/bin
else
  bin=$(cd "$1" && pwd)
fi
examples=$(cd "${2:-$root/examples}" && pwd)
pages=$(dirname "$examples")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# check EXPECTED PROGRAM ARG...: runs PROGRAM in the examples folder, as the
# reports show it, and compares with EXPECTED below that folder.
check() {
  expected=$1
  program=$2
  shift 2
  code=0
  (cd "$examples" && "$bin/$program" "$@") >"$scratch/report" 2>&1 || code=$?
  # The text reports are shown; a JSON document is one long line, named only.
  case $expected in
    *.txt)
      if [ "$show" -eq 1 ]; then
        echo "\$ cd examples && $program $*"
        cat "$scratch/report"
      fi
      ;;
  esac
  if [ "$code" -eq 0 ] && cmp -s "$examples/$expected" "$scratch/report"; then
    echo "ok    $program $* = $expected"
  else
    echo "FAIL  $program $* (exit code $code) differs from $expected:"
    diff "$examples/$expected" "$scratch/report" || true
    failed=1
  fi
}

check windrate/expected.txt windrate windrate wind.dmna vdi.dat -l
check windrate/expected-summary.txt windrate windrate wind.dmna vdi.dat
check profrate/expected.txt profrate profrate
check peakrate/expected.txt peakrate peakrate
# The same runs as JSON documents (--json), byte for byte as well.
check windrate/expected.json windrate windrate wind.dmna vdi.dat --json
check profrate/expected.json profrate profrate --json
check peakrate/expected.json peakrate peakrate --json

# A report in the README or a page of docs/ is a fenced block right after a
# line "<!-- report: NAME -->", NAME a file below the examples folder.
shown=0
for page in "$pages/README.md" "$pages"/docs/*.md; do
  [ -f "$page" ] || continue
  title=${page#"$pages/"}
  sed -n 's/^<!-- report: \(.*\) -->$/\1/p' "$page" >"$scratch/names"
  while IFS= read -r name; do
    shown=$((shown + 1))
    awk -v marker="<!-- report: $name -->" '
      $0 == marker { found = 1; next }
      found == 1 && /^```/ { found = 2; next }
      found == 2 && /^```/ { exit }
      found == 2 { print }
    ' "$page" >"$scratch/shown"
    if cmp -s "$examples/$name" "$scratch/shown"; then
      echo "ok    $title shows $name"
    else
      echo "FAIL  $title's copy of $name differs:"
      diff "$examples/$name" "$scratch/shown" || true
      failed=1
    fi
  done <"$scratch/names"
done
if [ -f "$pages/README.md" ] && [ "$shown" -eq 0 ]; then
  echo "FAIL  README.md and docs/ show no report"
  failed=1
fi

# The example series as one report, when the report is the point of the run:
# "Windfeld streng" stays below its threshold on purpose, so rateseries ends
# with exit code 1.
if [ "$show" -eq 1 ]; then
  report=$root/build/release/examples-report
  code=0
  "$bin/rateseries" "$examples/series.toml" -o "$report" --quiet >"$scratch/series" 2>&1 || code=$?
  if [ "$code" -eq 1 ] && [ -f "$report/report.html" ]; then
    echo "ok    rateseries series.toml (exit code 1, one test below its threshold): build/release/examples-report/report.html"
  else
    echo "FAIL  rateseries series.toml ended with exit code $code:"
    cat "$scratch/series"
    failed=1
  fi
fi

exit "$failed"
