#!/usr/bin/env bash
# False alarms and caught typos of spellcheck-list with dictionaries made by
# dictionaries/make_en_us.sh (several SCOWL sizes and selections, and the
# committed default), side by side with `aspell list` and `hunspell -l`
# (en_US), on two real texts: all the fortune files of fortunes and
# fortunes-min, and the copyright files under /usr/share/doc.
#
# - False alarms: the distinct words (case folded) that each lists on the
#   text; nearly all of them are right words that the list lacks.
# - Planted typos: codespell's misspellings (pairs whose correction is one
#   word of letters) put into the text in place of their correct words, one
#   place for each misspelling, chosen by a hash of it among the occurrences
#   of the correct word; the share of them that each lists.
#
# The text is first cleared of what spellcheck-list will skip by default and
# the peers skip already: URLs, e-mail addresses, tokens with a digit, runs
# of letters touching a non-ASCII letter (non-ASCII punctuation and spaces
# become blanks). All listers read the same cleared text, so the counts
# compare the word lists alone.
#
# Usage: bench/false_alarms.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin): spellcheck-list, dictsort
# Environment:
#   FALSE_ALARMS_WORK   work directory (default /tmp/spelltools-false-alarms)
#   FALSE_ALARMS_DICT   the default dictionary (default
#                       BIN_DIR/../share/spelltools/en_US.dict)
# Needs (installed with apt-get when missing, as root): fortunes,
# fortunes-min, scowl, aspell, aspell-en, hunspell, hunspell-en-us,
# codespell, python3, hyperfine. Prints two markdown tables: the counts, and
# the time of one run on a letter of about 3 KB.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${FALSE_ALARMS_WORK:-/tmp/spelltools-false-alarms}
default_dict=${FALSE_ALARMS_DICT:-$bin/../share/spelltools/en_US.dict}
for program in spellcheck-list dictsort; do
  [[ -x $bin/$program ]] || { echo "no $bin/$program; build first" >&2; exit 2; }
done
[[ -f $default_dict ]] || { echo "no $default_dict; build first" >&2; exit 2; }

bench/install_missing.sh fortunes fortunes-min scowl aspell aspell-en \
  hunspell hunspell-en-us codespell python3 hyperfine
codespell_list=/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt

rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C

# The texts, in a fixed order, cleared.
fortunes=/usr/share/games/fortunes
find "$fortunes" -maxdepth 1 -type f ! -name '*.*' | sort | xargs cat \
  >"$work/fortunes.raw"
find /usr/share/doc -name copyright -type f | sort | xargs cat \
  >"$work/copyright.raw"
texts=(fortunes copyright)
clear_text() {
  perl -pe '
    s{\b(?:[A-Za-z][A-Za-z0-9+.-]*://|www\.)\S*?(?=[.,;:!?)\x27"]*(?:\s|$))}{ }g;
    s{[^\s@]+@[^\s@]+\.[^\s@]+?(?=[.,;:!?)\x27"]*(?:\s|$))}{ }g;
    s{\xE2[\x80\x81][\x80-\xBF]|\xC2[\xA0-\xBF]|\xC3[\x97\xB7]}{ }g;
    s{[A-Za-z0-9]*[\x80-\xFF]+[A-Za-z0-9]*}{ }g;
    s{[A-Za-z0-9]*[0-9][A-Za-z0-9]*}{ }g;'
}
for t in "${texts[@]}"; do
  clear_text <"$work/$t.raw" >"$work/$t.txt"
done

# Plants codespell's misspellings into a cleared text: writes the text with
# the typos, and the planted misspellings, one a line.
plant() {
  python3 - "$codespell_list" "$1" "$2" "$3" <<'EOF'
import re, sys, zlib
pairs_file, text_file, out_file, typos_file = sys.argv[1:5]
text = open(text_file, encoding="latin-1").read()
words = [(m.start(), m.end()) for m in re.finditer(r"[A-Za-z0-9]+", text)]
lower = [text[s:e].lower() for s, e in words]
present = set(lower)
places = {}
for i, w in enumerate(lower):
    places.setdefault(w, []).append(i)
pairs = []
for line in open(pairs_file, encoding="utf-8"):
    typo, _, right = line.strip().partition("->")
    right = right.rstrip(",")
    if re.fullmatch(r"[a-z]+", typo) and re.fullmatch(r"[a-z]+", right) \
            and typo not in present and right in places:
        pairs.append((typo, right))
taken = set()
changes = {}
for typo, right in pairs:
    occurrences = places[right]
    k = zlib.crc32(typo.encode()) % len(occurrences)
    for step in range(len(occurrences)):
        i = occurrences[(k + step) % len(occurrences)]
        if i not in taken:
            taken.add(i)
            s, e = words[i]
            changes[i] = typo.capitalize() if text[s].isupper() else typo
            break
out = []
last = 0
for i in sorted(changes):
    s, e = words[i]
    out.append(text[last:s])
    out.append(changes[i])
    last = e
out.append(text[last:])
open(out_file, "w", encoding="latin-1").write("".join(out))
typos = sorted(set(t.lower() for t in changes.values()))
open(typos_file, "w").write("".join(t + "\n" for t in typos))
EOF
}
for t in "${texts[@]}"; do
  plant "$work/$t.txt" "$work/$t.planted" "$work/$t.typos"
done

# The distinct words (lower case) a lister writes, one a line.
distinct() { tr 'A-Z' 'a-z' | sort -u; }
# The lister named, on a file.
run_lister() {
  local lister=$1 file=$2
  case $lister in
  aspell) aspell --lang=en_US list <"$file" ;;
  hunspell) hunspell -d en_US -l <"$file" ;;
  *) "$bin/spellcheck-list" -u -w --dict="$lister" "$file" 2>/dev/null || true ;;
  esac
}
# A number with commas between the thousands.
thousands() { tr -d ' ' | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
# One row of the table: name, words, then per text the distinct listed
# words and the share of planted typos listed.
row() {
  local name=$1 words=$2 lister=$3 t cells=()
  for t in "${texts[@]}"; do
    run_lister "$lister" "$work/$t.txt" | distinct >"$work/listed"
    run_lister "$lister" "$work/$t.planted" | distinct >"$work/listed.planted"
    local caught total
    caught=$(comm -12 "$work/$t.typos" "$work/listed.planted" | wc -l)
    total=$(wc -l <"$work/$t.typos")
    cells+=("$(wc -l <"$work/listed" | thousands)")
    cells+=("$(awk -v c="$caught" -v n="$total" \
      'BEGIN { printf "%.1f %% (%d missed)", 100 * c / n, n - c }')")
  done
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$words" "${cells[@]}"
}

# The dictionaries compared: name | SCOWL size | SCOWL categories.
all="words upper proper-names abbreviations contractions"
plain="words contractions"
variants=(
  "SCOWL 50|50|$all"
  "SCOWL 55|55|$all"
  "SCOWL 60|60|$all"
  "SCOWL 60 without names, upper-case words, abbreviations|60|$plain"
  "SCOWL 70|70|$all"
  "SCOWL 70 without names, upper-case words, abbreviations|70|$plain"
)

printf '| word list | words | fortunes: distinct listed | fortunes: typos listed | copyright files: distinct listed | copyright files: typos listed |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
row '`aspell list` (en_US)' '' aspell
row '`hunspell -l` (en_US)' '' hunspell
i=0
for entry in "${variants[@]}"; do
  IFS='|' read -r name size categories <<<"$entry"
  dir=$work/dict-$i
  mkdir -p "$dir"
  dictionaries/make_en_us.sh -s "$size" -c "$categories" -o "$dir" "$bin/dictsort" 2>/dev/null
  words=$(wc -l <"$dir/en_US.dict")
  # An index that fits the word table, made as the build makes it.
  interval=$((words / 4000 + 1))
  dictionaries/make_index.sh "$dir/en_US.dict" "$interval" 10000 "$dir/en_US.dictdx"
  row "$name" "$(echo "$words" | thousands)" "$dir/en_US.dict"
  i=$((i + 1))
done
row "**the default, \`$(basename "$default_dict")\`**" \
  "$(wc -l <"$default_dict" | thousands)" "$default_dict"
echo
for t in "${texts[@]}"; do
  printf '%s: %s bytes cleared of URLs, e-mail addresses, numbers and non-ASCII words; %s typos planted.\n' \
    "$t" "$(wc -c <"$work/$t.txt" | thousands)" "$(wc -l <"$work/$t.typos" | thousands)"
done
echo "(texts, typos and listed words in $work)"

# A letter of about 3 KB (the first whole lines of the fortunes): one run of
# spellcheck-list, start-up and the index load included, with the default
# dictionary and with the README's former recipe (48,751 words, its index
# sampled every 5th word by spellcheck-list itself).
letter=$work/letter
mkdir -p "$letter"
head -c 3000 "$work/fortunes.raw" | sed '$d' >"$letter/letter.txt"
scowl=/usr/share/dict/scowl
{
  cat "$scowl"/{english,american}-*.{10,20,35,40} 2>/dev/null || true
  cat "$scowl"/{english,american}-{words,upper}.50 | grep -x '.\{1,6\}'
} | grep -x "[A-Za-z']*" | tr -s "'" '\n' | "$bin/dictsort" -u >"$letter/dict" 2>/dev/null
"$bin/spellcheck-list" --dict="$letter/dict" "$letter/letter.txt" >/dev/null 2>&1 || true
echo
printf '| a letter of %s bytes | mean ms | sigma ms |\n|---|---:|---:|\n' "$(wc -c <"$letter/letter.txt" | tr -d ' ')"
for entry in "the default dictionary|$default_dict" \
  "the former recipe, $(wc -l <"$letter/dict" | thousands) words|$letter/dict"; do
  IFS='|' read -r name dict <<<"$entry"
  hyperfine -N -w 50 -r 1000 -i --export-json "$letter/time.json" \
    "$bin/spellcheck-list --dict=$dict $letter/letter.txt" >/dev/null 2>&1
  python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("| %s | %.2f | %.2f |" % (sys.argv[2], 1000 * r["mean"], 1000 * r["stddev"]))' \
    "$letter/time.json" "$name"
done
