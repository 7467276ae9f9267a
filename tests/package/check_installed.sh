# check_installed PREFIX SOURCE_DIR BUILD_DIR: what an installation under
# PREFIX must hold, and that it works as the build's tree does. Sourced by
# the install and package tests.
check_installed() {
  prefix=$1
  for program in windrate profrate peakrate rateplot rateseries; do
    if [ ! -x "$prefix/bin/$program" ]; then
      echo "$prefix/bin/$program is missing"
      return 1
    fi
    if [ ! -f "$prefix/share/man/man1/$program.1" ]; then
      echo "the man page of $program is missing"
      return 1
    fi
    if command -v man >/dev/null 2>&1; then
      # man finds the page by name below the installed share/man and renders it cleanly.
      page=$(man -M "$prefix/share/man" -w "$program")
      if [ "$page" != "$prefix/share/man/man1/$program.1" ]; then
        echo "man finds $program at '$page'"
        return 1
      fi
      errors=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
      if [ -n "$errors" ]; then
        echo "$errors"
        return 1
      fi
    fi
  done
  for program in windrate profrate peakrate; do
    if [ ! -f "$prefix/share/doc/windrate-tools/schema/$program.schema.json" ]; then
      echo "the JSON Schema of $program is missing"
      return 1
    fi
  done
  # The README's pages beside it, so that its links hold; the examples
  # script below checks the reports they show.
  for file in README.md CHANGELOG.md LICENSE docs/reports.md docs/json.md; do
    if [ ! -f "$prefix/share/doc/windrate-tools/$file" ]; then
      echo "the documentation's $file is missing"
      return 1
    fi
  done
  sh "$2/scripts/examples.sh" "$prefix/bin" "$prefix/share/doc/windrate-tools/examples" || return 1
  check_versions "$prefix" "$3" && check_rateplot "$prefix" && check_rateseries "$prefix"
}

# The installed rateplot and rateseries tell the version and commit of the
# build they came from, the version the installed programs print.
check_versions() {
  version=$("$1/bin/windrate" --version | sed 's/^windrate //')
  for tool in rateplot rateseries; do
    installed=$("$1/bin/$tool" --version) || return 1
    built=$("$2/bin/$tool" --version) || return 1
    if [ "$installed" != "$built" ] || [ "$(echo "$installed" | head -n 1)" != "$tool $version" ]; then
      echo "the installed $tool tells its version as '$installed', the build's as '$built'"
      return 1
    fi
  done
}

# The installed rateplot draws the installed windrate's document of an
# installed example into a scratch folder, and nothing lands beside its code.
check_rateplot() {
  scratch=$(mktemp -d)
  if (cd "$1/share/doc/windrate-tools/examples" && "$1/bin/windrate" windrate wind.dmna vdi.dat --json) |
    "$1/bin/rateplot" - -o "$scratch/windrate.pdf" &&
    [ "$(head -c 5 "$scratch/windrate.pdf")" = "%PDF-" ]; then
    drawn=yes
  else
    drawn=no
  fi
  rm -rf "$scratch"
  if [ $drawn = no ]; then
    echo "the installed rateplot does not draw the example"
    return 1
  fi
  if [ -n "$(find "$1/share/windrate-tools" -name __pycache__)" ]; then
    echo "rateplot left compiled files in its installed package"
    return 1
  fi
}

# The installed rateseries runs the installed example series with the
# installed programs beside it (exit code 1: one test is meant to stay below
# its threshold), and nothing lands beside its code.
check_rateseries() {
  scratch=$(mktemp -d)
  code=0
  memory=
  # A sanitized program cannot start under an address-space limit of a
  # size the machine has (its shadow memory): the limit is lifted for it.
  [ "${RATESERIES_SANITIZED:-}" = ON ] && memory="--memory 1073741824"
  # shellcheck disable=SC2086
  "$1/bin/rateseries" "$1/share/doc/windrate-tools/examples/series.toml" -o "$scratch/bericht" --quiet $memory \
    2>"$scratch/err" || code=$?
  if [ $code -ne 1 ] || ! grep -q 'Content-Security-Policy' "$scratch/bericht/report.html" ||
    [ ! -f "$1/share/doc/windrate-tools/schema/rateseries.schema.json" ]; then
    echo "the installed rateseries does not run the example series (exit code $code):"
    cat "$scratch/err"
    rm -rf "$scratch"
    return 1
  fi
  rm -rf "$scratch"
  if [ -n "$(find "$1/share/windrate-tools" -name __pycache__)" ]; then
    echo "rateseries left compiled files in its installed package"
    return 1
  fi
}
