#!/bin/sh
# Makes the installed American English dictionary from Debian's SCOWL word
# lists (package scowl, /usr/share/dict/scowl):
#
#   en_US.dict         the words in the checker's format: ASCII letters and
#                      digits only, one a line, sorted in the checker's order
#                      by dictsort, each spelling once (those that differ in
#                      case alone kept, for the case rules of spellcheck-list)
#   en_US.dict.levels  one line `WORD SIZE` for each word of en_US.dict, in
#                      the same order: the smallest SCOWL size (10, the most
#                      common words, to 95, the rarest) that the word comes
#                      from
#
# The lists of English and American spelling are read up to the chosen size,
# in the categories chosen. A word with an apostrophe is cut into the parts
# that the checker looks up (doesn't: doesn, t), each part with the size of
# the word; words with other bytes than ASCII letters, digits and apostrophes
# (Atatürk, Poincaré) and parts longer than the 29 bytes a dictionary word
# may have are left out.
#
# Usage: dictionaries/make_en_us.sh [-s SIZE] [-c CATEGORIES] [-o DIR] [DICTSORT]
#   -s SIZE         the largest SCOWL size read (default 60)
#   -c CATEGORIES   the SCOWL categories read, blank-separated (default
#                   "words upper proper-names abbreviations contractions
#                   special-hacker"; a special- list is read by its own
#                   name, the others in their english- and american- lists)
#   -o DIR          where the two files are written (default: the folder of
#                   this script)
#   DICTSORT        the built dictsort (default: $DICTSORT, else build/bin/dictsort)
# Environment: SCOWL_DIR, the folder of the lists (default /usr/share/dict/scowl).
#
# Needs a POSIX shell, awk, sort and tr. The files are written under temporary
# names and renamed into place, so a failed run leaves the old ones as they
# were. Stops with a message and status 1 when the lists are missing or give
# no word.
set -eu
LC_ALL=C
export LC_ALL

here=$(cd "$(dirname "$0")" && pwd)
size=60
categories="words upper proper-names abbreviations contractions special-hacker"
out=$here
usage="usage: $0 [-s SIZE] [-c CATEGORIES] [-o DIR] [DICTSORT]"
while getopts s:c:o: option; do
  case $option in
  s) size=$OPTARG ;;
  c) categories=$OPTARG ;;
  o) out=$OPTARG ;;
  *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
dictsort=${1:-${DICTSORT:-build/bin/dictsort}}
scowl=${SCOWL_DIR:-/usr/share/dict/scowl}

fail() {
  echo "make_en_us.sh: $*" >&2
  exit 1
}
case $size in
10 | 20 | 35 | 40 | 50 | 55 | 60 | 70 | 80 | 95) ;;
*) fail "SCOWL size $size is not one of 10 20 35 40 50 55 60 70 80 95" ;;
esac
[ -x "$dictsort" ] || fail "no dictsort at $dictsort (build it, or name it)"
[ -d "$scowl" ] || fail "no SCOWL lists in $scowl (apt-get install scowl)"
[ -d "$out" ] || fail "no folder $out"

tmp=$(mktemp -d)
new_dict=$out/.en_US.dict.$$
new_levels=$out/.en_US.dict.levels.$$
trap 'rm -rf "$tmp" "$new_dict" "$new_levels"' EXIT
trap 'exit 1' HUP INT TERM

# Every word of the lists up to the size as `WORD SIZE`, the sizes rising,
# so that the first line of a word carries its smallest size.
for s in 10 20 35 40 50 55 60 70 80 95; do
  [ "$s" -le "$size" ] || break
  for category in $categories; do
    # The special lists (special-hacker: the words of computing) belong
    # to no spelling.
    case $category in
    special-*) files=$scowl/$category.$s ;;
    *) files="$scowl/english-$category.$s $scowl/american-$category.$s" ;;
    esac
    for file in $files; do
      if [ -f "$file" ]; then
        awk -v size="$s" '{ print $0, size }' "$file"
      fi
    done
  done
done >"$tmp/all"
awk '
  $0 !~ /^[A-Za-z0-9'\'']+ [0-9]+$/ { next }
  {
    n = split($1, parts, /'\''+/)
    for (i = 1; i <= n; i++)
      if (length(parts[i]) > 0 && length(parts[i]) <= 29) print parts[i], $2
  }' "$tmp/all" >"$tmp/sized"
[ -s "$tmp/sized" ] || fail "the SCOWL lists in $scowl give no word (is scowl installed?)"

# Every spelling once: the case rules of spellcheck-list tell `polish`
# from `Polish` and `nato` from `NATO`, so the spellings that differ in
# case alone all stay (dictsort keeps them in the order met).
cut -d' ' -f1 "$tmp/sized" | awk '!seen[$0]++' | "$dictsort" >"$new_dict" ||
  fail "$dictsort failed"
[ -s "$new_dict" ] || fail "dictsort wrote no word"
# The size of each spelling: the first (smallest) one met for it.
awk '
  NR == FNR { if (!($1 in level)) level[$1] = $2; next }
  { print $1, level[$1] }' "$tmp/sized" "$new_dict" >"$new_levels"

mv "$new_dict" "$out/en_US.dict"
mv "$new_levels" "$out/en_US.dict.levels"
echo "make_en_us.sh: $(wc -l <"$out/en_US.dict" | tr -d ' ') words (SCOWL size $size: $categories) in $out/en_US.dict" >&2
