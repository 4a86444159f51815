#!/bin/bash
# Spell-checks the translations of one catalogue with a Debian hunspell dictionary:
# every unknown word fails the test. Placeholders ({name}) are left out; product
# names and other correct words the dictionary lacks are listed one per line in
# assets/i18n/<code>.words. Skips (exit 77) when the catalogue isn't there yet, or
# when hunspell or the dictionary is missing off CI; on CI (CI set) that fails.
#
#   spelling.sh <catalogue.tsv> <dictionary name> [<words file>]
set -u
catalogue=$1
dictionary=$2
words=${3:-}

if [ ! -f "$catalogue" ]; then
  echo "spelling: no catalogue $catalogue yet"
  exit 77
fi
missing_tool() {
  if [ -n "${CI:-}" ]; then
    echo "spelling: $1 is not installed (scripts/setup installs it)" >&2
    exit 1
  fi
  echo "spelling: $1 is not installed"
  exit 77
}
command -v hunspell >/dev/null || missing_tool hunspell
[ -f "/usr/share/hunspell/$dictionary.dic" ] || missing_tool "the hunspell dictionary $dictionary"

# The translation field of every entry, with escapes and placeholders taken out.
texts=$(awk -F '\t' '
  { sub(/\r$/, "") }
  /^#/ || NF != 3 { next }
  {
    text = $3
    gsub(/\\n/, " ", text); gsub(/\\t/, " ", text)
    gsub(/\{[^}]*\}/, " ", text)
    print text
  }' "$catalogue")

personal=()
if [ -n "$words" ] && [ -f "$words" ]; then
  # hunspell reads a personal word list as LF lines.
  cleaned=$(mktemp)
  trap 'rm -f "$cleaned"' EXIT
  tr -d '\r' < "$words" > "$cleaned"
  personal=(-p "$cleaned")
fi

# hunspell writes the words it doesn't know in the locale's encoding: a caller
# with no locale set (plain ASCII) would get conversion errors for every one.
unknown=$(printf '%s\n' "$texts" | LC_ALL=C.UTF-8 hunspell -i UTF-8 -d "$dictionary" "${personal[@]}" -l | LC_ALL=C.UTF-8 sort -u)
if [ -n "$unknown" ]; then
  echo "spelling: words $dictionary doesn't know in $catalogue (fix them, or list correct ones in ${words:-a .words file}):"
  printf '  %s\n' $unknown
  exit 1
fi
echo "spelling: $catalogue checked with $dictionary"
