#!/bin/sh
# The default dictionary as the build leaves it in share/spelltools/:
# - en_US.dict is sorted, and the index made at build time loads without a
#   message and gives spellcheck-list the same answers on a real text as the
#   index that spellcheck-list builds itself from a copy of the dictionary;
# - en_US.dict.levels names every word of en_US.dict, in its order, with a
#   SCOWL size;
# - make_en_us.sh stops with a message, writing nothing, when the SCOWL
#   lists are missing or give no word, and (where scowl is installed)
#   makes again exactly the committed files: a change of the script or of
#   scowl fails here until the files are made anew.
# Usage: default_dictionary_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
bin=$build_dir/bin
share=$build_dir/share/spelltools
export LC_ALL=C

fail() {
  echo "default dictionary: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The index cache of spellcheck-list's runs, in the folder of the test.
export XDG_CACHE_HOME="$work/cache"

"$bin/dictsort" -c "$share/en_US.dict" || fail "en_US.dict is not sorted"
awk 'NR == FNR { word[FNR] = $1; n = FNR; next }
     FNR > n || $1 != word[FNR] || NF != 2 || $2 !~ /^(10|20|35|40|50|55|60|70|80|95)$/ {
       print FILENAME ":" FNR ": " $0; bad = 1; exit }
     END { if (bad || FNR != n) exit 1 }' \
  "$share/en_US.dict" "$share/en_US.dict.levels" ||
  fail "en_US.dict.levels does not follow en_US.dict"

# The text: the README and the example letter, whose typos must be listed.
cat "$source_dir/README.md" "$source_dir/examples/letter.txt" >"$work/text"
"$bin/spellcheck-list" -u -w --dict="$share/en_US.dict" "$work/text" \
  >"$work/built" 2>"$work/built.err" || true
[ ! -s "$work/built.err" ] ||
  fail "the built index gave messages: $(head -n 3 "$work/built.err")"
for typo in mispelt unknwon; do
  grep -qx "$typo" "$work/built" || fail "the typo $typo of the letter is not listed"
done
mkdir "$work/fresh"
cp "$share/en_US.dict" "$work/fresh/"
# The words of code beside it too, so that only the index differs.
cp "$share/code.words" "$work/fresh/"
"$bin/spellcheck-list" -u -w --dict="$work/fresh/en_US.dict" "$work/text" \
  >"$work/fresh.out" 2>/dev/null || true
cmp -s "$work/built" "$work/fresh.out" ||
  fail "the built index and a fresh one answer differently: $(diff "$work/built" "$work/fresh.out" | head -n 5)"

# The script's failures, without scowl: no lists, and lists without a word.
script=$source_dir/dictionaries/make_en_us.sh
mkdir "$work/out" "$work/empty"
for case in missing empty; do
  status=0
  SCOWL_DIR=$work/$case sh "$script" -o "$work/out" "$bin/dictsort" \
    >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "make_en_us.sh with $case lists exited with $status, not 1"
  grep -q '^make_en_us.sh: ' "$work/err" || fail "make_en_us.sh with $case lists said nothing"
  [ -z "$(ls -A "$work/out")" ] || fail "make_en_us.sh with $case lists wrote files"
done

if [ -d /usr/share/dict/scowl ]; then
  sh "$script" -o "$work/out" "$bin/dictsort" 2>/dev/null ||
    fail "make_en_us.sh failed"
  for file in en_US.dict en_US.dict.levels; do
    cmp -s "$work/out/$file" "$source_dir/dictionaries/$file" ||
      fail "make_en_us.sh makes another $file than the committed one"
  done
fi
echo "the default dictionary and its index work"
