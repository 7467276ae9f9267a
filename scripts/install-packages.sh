#!/bin/sh
# Installs the Debian packages that the named kinds of work need and that
# this machine lacks, as listed in scripts/packages.txt:
#   scripts/install-packages.sh KIND...   kinds: build test sanitize windows fuzz bench
# With everything there it does nothing at all (no apt-get update, so a
# second run costs nothing). Otherwise it says what it installs and runs
# apt-get, as root or through sudo. On a machine without apt-get it names
# the missing packages (Debian's names) and fails.
# The windows kind also makes the locale de_DE.ISO-8859-1 for the Wine tests.
set -eu
list="$(dirname "$0")/packages.txt"
me=scripts/install-packages.sh
if [ $# -eq 0 ]; then
  echo "usage: $me KIND...   (kinds: $(awk '!/^#/ && NF { print $1 }' "$list" | uniq | tr '\n' ' '))" >&2
  exit 2
fi

# present HOW WHAT: whether the check of a line of packages.txt passes.
present() {
  case $1 in
    command) command -v "$2" >/dev/null 2>&1 ;;
    # The pattern is expanded here on purpose; the first match must exist.
    # shellcheck disable=SC2086
    file) set -- $2 && [ -e "$1" ] ;;
    python) [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $2" >/dev/null 2>&1 ;;
    *) echo "$me: unknown check '$1' in scripts/packages.txt" >&2; exit 2 ;;
  esac
}

missing=""
locale_needed=0
for kind in "$@"; do
  # The kind through the environment, which awk takes as it is (-v would read
  # escapes such as \x62 in it); comment and blank lines name no kind.
  if ! KIND=$kind awk '!/^#/ && NF && $1 == ENVIRON["KIND"] { found = 1 } END { exit !found }' "$list"; then
    echo "$me: no kind '$kind' in scripts/packages.txt" >&2
    exit 2
  fi
  [ "$kind" = windows ] && locale_needed=1
  while read -r line_kind package how what; do
    [ "$line_kind" = "$kind" ] || continue
    case " $missing " in *" $package "*) continue ;; esac
    present "$how" "$what" || missing="$missing $package"
  done <"$list"
done
missing=${missing# }
if [ "$locale_needed" = 1 ] && locale -a 2>/dev/null | grep -qix 'de_DE.iso88591'; then
  locale_needed=0
fi
[ -z "$missing" ] && [ "$locale_needed" = 0 ] && exit 0

# As root directly, otherwise through sudo.
if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root=sudo
else
  echo "$me: needs root or sudo to install: ${missing:-the locale de_DE.ISO-8859-1}" >&2
  exit 1
fi
if [ -n "$missing" ]; then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "$me: no apt-get on this machine; install these (Debian's names) by other means: $missing" >&2
    exit 1
  fi
  echo "$me: installing, for $*: $missing"
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
if [ "$locale_needed" = 1 ]; then
  echo "$me: making the locale de_DE.ISO-8859-1"
  $as_root localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1
fi
