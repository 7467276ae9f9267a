#!/bin/sh
# The Windows zip as a user gets it: `cpack -G ZIP` makes one archive of the
# expected name; unpacked, it holds one folder with the three programs alone
# in bin/ (no DLL beside them), the README, the man pages as text and the
# examples; its programs run its examples to its expected reports under
# Wine, also from cmd as the README shows it.
#   zip_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR ZIP_NAME
set -eu
cmake=$1
cpack=$2
build=$3
source=$4
name=$5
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
if [ "$(ls "$top/bin" | tr '\n' ' ')" != "peakrate.exe profrate.exe windrate.exe " ]; then
  echo "bin/ holds more or less than the three programs:"
  ls "$top/bin"
  exit 1
fi
for program in windrate profrate peakrate; do
  upper=$(echo "$program" | tr a-z A-Z)
  if ! head -n 1 "$top/man/$program.txt" | grep -q "^$upper(1) "; then
    echo "man/$program.txt is not the rendered man page"
    exit 1
  fi
  # The programs started from the zip's bin/, by a copy of the build's script.
  cp "$build/bin/$program" "$top/bin/$program"
done
if [ ! -f "$top/README.md" ]; then
  echo "the README is missing"
  exit 1
fi
sh "$source/scripts/examples.sh" "$top/bin" "$top/examples"

# In cmd a report redirected to a file keeps its bytes, and %ERRORLEVEL%
# shows the exit code, windrate's -1 as -1.
. "$build/wine-env.sh"
cp -R "$top/examples/windrate" "$top/examples/weit"
sed 's/^refx 0$/refx 100000/' "$top/examples/windrate/vdi.TXT" >"$top/examples/weit/vdi.TXT"
levels=$(cd "$top/examples" && "$WINE" cmd /c '..\bin\windrate.exe windrate wind.dmna vdi.dat > summary.txt & echo %ERRORLEVEL%& ..\bin\windrate.exe weit wind.dmna vdi.dat > weit.txt & echo %ERRORLEVEL%' | tr -d '\r')
if [ "$levels" != "$(printf '0\n-1')" ]; then
  echo "cmd shows the exit codes as: $levels"
  exit 1
fi
cmp "$top/examples/windrate/expected-summary.txt" "$top/examples/summary.txt"
printf 'Test weit:\n*** Fehler bei der Auswertung (-1)!\n' | cmp - "$top/examples/weit.txt"
echo "ok    cmd: the report redirected byte for byte, %ERRORLEVEL% 0 and -1"
