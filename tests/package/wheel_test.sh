#!/bin/sh
# The wheel of rateplot and rateseries as a user installs it: into a
# virtual environment that sees the system's packages (matplotlib, Jinja2,
# tqdm, SciPy from Debian), with pip from the file alone, no index and no
# dependency fetched. It holds the packages with their templates and the
# version module, nothing of the build; its commands tell the build's
# version and commit, draw a document and run the example series with the
# built programs (--bin: the wheel has no bin/ of them beside it).
#   wheel_test.sh PYTHON WHEEL BUILD_DIR SOURCE_DIR
set -eu
python=$1
wheel=$2
build=$3
source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PIP_CONFIG_FILE=/dev/null PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1

"$python" - "$wheel" <<'PY'
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
needed = {"windrate_tools_version.py", "rateplot/cli.py", "rateseries/cli.py", "rateseries/writing/summary_csv.py",
          "rateseries/common/messages.py", "rateseries/running/runner.py", "rateseries/judging/verdicts.py",
          "rateseries/writing/templates/report.html", "rateseries/writing/templates/report.css",
          "rateseries/history/page.py", "rateseries/history/templates/history.html"}
stray = [n for n in names if "__pycache__" in n or n.endswith(("launcher.py", ".cmd")) or n.startswith("build/")]
if needed - names or stray:
    sys.exit("the wheel lacks %s and holds %s" % (sorted(needed - names), stray))
PY

"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/python" -m pip install --no-index --no-deps --quiet "$wheel"
bin=$work/env/bin
for tool in rateplot rateseries; do
  installed=$("$bin/$tool" --version)
  built=$("$build/bin/$tool" --version)
  if [ "$installed" != "$built" ]; then
    echo "the wheel's $tool tells its version as '$installed', the build's as '$built'"
    exit 1
  fi
done
# The commands run the installed packages, not the source tree's.
where=$(cd "$work" && "$bin/python" -c 'import rateseries, rateplot; print(rateseries.__file__, rateplot.__file__)')
case "$where" in
  "$work/env/"*" $work/env/"*) ;;
  *) echo "the environment imports rateseries and rateplot from $where"; exit 1 ;;
esac

(cd "$source/examples" && "$build/bin/windrate" windrate wind.dmna vdi.dat --json) >"$work/windrate.json"
"$bin/rateplot" "$work/windrate.json" -o "$work/windrate.pdf"
if [ "$(head -c 5 "$work/windrate.pdf")" != "%PDF-" ]; then
  echo "the wheel's rateplot drew no pdf"
  exit 1
fi

memory=
[ "${RATESERIES_SANITIZED:-}" = ON ] && memory="--memory 1073741824"
cp -R "$source/examples" "$work/examples"
# Without --bin it says in one line where the programs must come from.
code=0
"$bin/rateseries" "$work/examples/series.toml" -o "$work/bericht" --quiet >"$work/out" 2>&1 || code=$?
if [ $code -ne 2 ] || [ "$(cat "$work/out")" != "rateseries: ohne installiertes bin/ braucht rateseries --bin ORDNER" ]; then
  echo "the wheel's rateseries without --bin ended with $code:"
  cat "$work/out"
  exit 1
fi
code=0
# shellcheck disable=SC2086
"$bin/rateseries" "$work/examples/series.toml" -o "$work/bericht" --bin "$build/bin" --quiet $memory \
  2>"$work/err" || code=$?
# One test of the example series is meant to stay below its threshold.
if [ $code -ne 1 ] || ! grep -q 'Content-Security-Policy' "$work/bericht/report.html" ||
  ! grep -q 'Windfeld streng' "$work/bericht/summary.csv"; then
  echo "the wheel's rateseries does not run the example series (exit code $code):"
  cat "$work/err"
  exit 1
fi
