#!/bin/sh
# The Windows zip as a user gets it: `cpack -G ZIP` makes one archive of the
# expected name; unpacked, it holds one folder with the three programs and
# rateplot and rateseries alone in bin/ (no DLL beside them), the README
# with docs/, the changelog and the licence, the man pages as text, the
# schemas and the examples; its programs run its examples to its expected
# reports under Wine, also from cmd as the README shows it, its rateplot
# draws them and its rateseries runs the example series.
#   zip_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR ZIP_NAME ECHO_ARGUMENTS [PYTHON]
# ECHO_ARGUMENTS is a Windows program that prints its arguments, the
# stand-in for python.exe; PYTHON a Linux interpreter with matplotlib.
set -eu
cmake=$1
cpack=$2
build=$3
source=$4
name=$5
echo_arguments=$6
python=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
if [ ! -f "$work/$name" ]; then
  echo "expected $name, found:"
  ls "$work"
  exit 1
fi

mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$work/$name")
top=$work/unpacked/${name%.zip}
if [ "$(ls "$work/unpacked")" != "${name%.zip}" ]; then
  echo "the zip does not hold one folder ${name%.zip}:"
  ls "$work/unpacked"
  exit 1
fi
if [ "$(ls "$top/bin" | tr '\n' ' ')" != "peakrate.exe profrate.exe rateplot rateplot.cmd rateseries rateseries.cmd windrate.exe " ]; then
  echo "bin/ holds more or less than the three programs, rateplot and rateseries:"
  ls "$top/bin"
  exit 1
fi
for program in windrate profrate peakrate rateplot rateseries; do
  upper=$(echo "$program" | tr a-z A-Z)
  if ! head -n 1 "$top/man/$program.txt" | grep -q "^$upper(1) "; then
    echo "man/$program.txt is not the rendered man page"
    exit 1
  fi
  if [ "$program" != rateplot ] && [ "$program" != rateseries ]; then
    # The programs started from the zip's bin/, by a copy of the build's script.
    cp "$build/bin/$program" "$top/bin/$program"
    if [ ! -f "$top/schema/$program.schema.json" ]; then
      echo "the schema of $program is missing"
      exit 1
    fi
    # Its man page names the schema where the zip has it.
    if ! grep -qF "schema\\$program.schema.json" "$top/man/$program.txt" ||
      grep -q "share/doc" "$top/man/$program.txt"; then
      echo "man/$program.txt does not name the schema as schema\\$program.schema.json"
      exit 1
    fi
  fi
done
for file in README.md CHANGELOG.md LICENSE docs/reports.md; do
  if [ ! -f "$top/$file" ]; then
    echo "$file is missing"
    exit 1
  fi
done
# The wheel of rateplot and rateseries at the zip's top and beside the zip,
# the one the build made.
for wheel in "$build"/wheel/*.whl; do
  wheel_name=$(basename "$wheel")
  if [ -f "$wheel" ] && { ! cmp -s "$wheel" "$top/$wheel_name" || ! cmp -s "$wheel" "$work/$wheel_name"; }; then
    echo "the wheel $wheel_name is not in the zip's folder and beside the zip"
    exit 1
  fi
done
sh "$source/scripts/examples.sh" "$top/bin" "$top/examples"

# In cmd a report redirected to a file keeps its bytes, and %ERRORLEVEL%
# shows the exit code, windrate's -1 as -1.
. "$build/wine-env.sh"
cp -R "$top/examples/windrate" "$top/examples/weit"
sed 's/^refx 0$/refx 100000/' "$top/examples/windrate/vdi.TXT" >"$top/examples/weit/vdi.TXT"
levels=$(cd "$top/examples" && run_wine cmd /c '..\bin\windrate.exe windrate wind.dmna vdi.dat > summary.txt & echo %ERRORLEVEL%& ..\bin\windrate.exe weit wind.dmna vdi.dat > weit.txt & echo %ERRORLEVEL%' | tr -d '\r')
if [ "$levels" != "$(printf '0\n-1')" ]; then
  echo "cmd shows the exit codes as: $levels"
  exit 1
fi
cmp "$top/examples/windrate/expected-summary.txt" "$top/examples/summary.txt"
printf 'Test weit:\n*** Fehler bei der Auswertung (-1)!\n' | cmp - "$top/examples/weit.txt"
echo "ok    cmd: the report redirected byte for byte, %ERRORLEVEL% 0 and -1"

# rateplot from the zip's tree: the launcher finds its package there and
# draws each example's document.
if [ -n "$python" ]; then
  for program in windrate profrate peakrate; do
    "$python" "$top/bin/rateplot" "$top/examples/$program/expected.json" -o "$work/$program.png"
    if [ "$(head -c 8 "$work/$program.png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
      echo "rateplot from the zip drew no png of the $program example"
      exit 1
    fi
  done
  echo "ok    rateplot from the zip: the three examples drawn"
  # Both tell the version and commit of the build they came from, the
  # version the zip's programs print.
  version=$("$top/bin/windrate" --version | tr -d '\r' | sed 's/^windrate //')
  for tool in rateplot rateseries; do
    zipped=$("$python" "$top/bin/$tool" --version)
    built=$("$python" "$build/bin/$tool" --version)
    if [ "$zipped" != "$built" ] || [ "$(echo "$zipped" | head -n 1)" != "$tool $version" ]; then
      echo "$tool from the zip tells its version as '$zipped', the build's as '$built'"
      exit 1
    fi
  done
  echo "ok    rateplot and rateseries from the zip: the build's version and commit"
else
  echo "skip  rateplot from the zip: no interpreter with matplotlib"
fi

# rateseries from the zip's tree runs the example series with the programs
# beside it (one at a time, as every Wine test here); one test of the
# series is meant to stay below its threshold.
if [ -n "$python" ] && "$python" -c "import jinja2, tqdm, scipy" 2>/dev/null; then
  code=0
  "$python" "$top/bin/rateseries" "$top/examples/series.toml" -o "$work/bericht" -j 1 --quiet || code=$?
  if [ "$code" -ne 1 ] || ! grep -q 'Windfeld streng' "$work/bericht/report.html"; then
    echo "rateseries from the zip ended with $code"
    exit 1
  fi
  echo "ok    rateseries from the zip: the example series run"
else
  echo "skip  rateseries from the zip: no interpreter with matplotlib, jinja2, tqdm and scipy"
fi

# A .cmd runs the launcher beside it with the python.exe on PATH, arguments
# with blanks whole, and hands back its exit code; without a python.exe it
# says what is missing and ends with 2.
mkdir "$work/python"
cp "$echo_arguments" "$work/python/python.exe"
python_dir=$(run_wine winepath -w "$work/python" | tr -d '\r')
# check_cmd NAME MESSAGE: NAME.cmd with a blank in its first argument, then
# without python.exe, where it must say MESSAGE.
check_cmd() {
  printf '@set PATH=%s;%%PATH%%\r\n@..\\bin\\%s.cmd "mein Bild.json" -o x.pdf\r\n' "$python_dir" "$1" >"$top/examples/with.cmd"
  printf '@set PATH=C:\\windows\\system32\r\n@..\\bin\\%s.cmd x.json\r\n' "$1" >"$top/examples/without.cmd"
  code=0
  (cd "$top/examples" && run_wine cmd /c with.cmd) >"$work/cmd.out" 2>&1 || code=$?
  printf '%s\nmein Bild.json\n-o\nx.pdf\n' "$(run_wine winepath -w "$top/bin/$1" | tr -d '\r')" >"$work/cmd.expected"
  if [ "$code" -ne 3 ] || ! tr -d '\r' <"$work/cmd.out" | cmp -s - "$work/cmd.expected"; then
    echo "$1.cmd ran python.exe with (exit code $code):"
    cat "$work/cmd.out"
    exit 1
  fi
  code=0
  (cd "$top/examples" && run_wine cmd /c without.cmd) >"$work/cmd.out" 2>&1 || code=$?
  if [ "$code" -ne 2 ] || [ "$(tr -d '\r' <"$work/cmd.out")" != "$2" ]; then
    echo "$1.cmd without Python said (exit code $code):"
    cat "$work/cmd.out"
    exit 1
  fi
  echo "ok    $1.cmd: python.exe from PATH with the arguments whole, its exit code, and a message without it"
}
check_cmd rateplot "rateplot braucht Python 3 mit matplotlib, siehe README.md"
check_cmd rateseries "rateseries braucht Python 3 mit matplotlib, jinja2, tqdm und scipy, siehe README.md"
