#!/usr/bin/env bash
# Dictionary recipes measured on real prose: for each recipe, the number of
# words of the `dict` it makes, and the false alarms of `spellcheck` with it
# (the distinct words, case folded, that it marks unknown) on three texts:
# the fortunes file of fortunes-min, all the fortune files of fortunes and
# fortunes-min, and the copyright files under /usr/share/doc. `aspell list`
# (en_US) on the same texts is the baseline. For every recipe the marked
# words are compared with a plain set lookup of the text's words in the
# word list, so a dictionary past the checker's capacity shows that its
# answers stay right; the index messages of the first and of a later run
# are counted.
#
# Usage: bench/recipes.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin); spellcheck,
#             spellcheck-small and dictsort are used
# Environment:
#   RECIPES_WORK   work directory (default /tmp/spelltools-recipes)
# Needs (installed with apt-get when missing, as root): fortunes,
# fortunes-min, wamerican, wamerican-small, scowl, aspell, aspell-en.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${RECIPES_WORK:-/tmp/spelltools-recipes}
for program in spellcheck spellcheck-small dictsort; do
  [[ -x $bin/$program ]] || { echo "no $bin/$program; build first" >&2; exit 2; }
done

bench/install_missing.sh fortunes fortunes-min wamerican wamerican-small \
  scowl aspell aspell-en

rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C

# The texts, in a fixed order.
fortunes=/usr/share/games/fortunes
cp "$fortunes/fortunes" "$work/fortunes.txt"
find "$fortunes" -maxdepth 1 -type f ! -name '*.*' | sort | xargs cat \
  >"$work/all-fortunes.txt"
find /usr/share/doc -name copyright -type f | sort | xargs cat \
  >"$work/copyright.txt"
texts=(fortunes all-fortunes copyright)

# The SCOWL lists of English and American spelling up to a size (10 holds
# the most common words, 95 the rarest).
scowl() {
  local top=$1 size
  for size in 10 20 35 40 50 55 60 70 80 95; do
    ((size <= top)) || break
    cat /usr/share/dict/scowl/{english,american}-{words,upper,contractions,proper-names,abbreviations}.$size \
      2>/dev/null || true
  done
}
# Words of ASCII letters and apostrophes, cut at the apostrophes into the
# parts the checker sees (doesn't: doesn, t).
letters_split() {
  grep -x "[A-Za-z']*" | tr -s "'" '\n' | grep .
}

# name | recipe (a shell command writing the word list to standard output)
scowl_dir=/usr/share/dict/scowl
recipes=(
  "wamerican [a-z]{1,9}|grep -x '[a-z]\\{1,9\\}' /usr/share/dict/words"
  "wamerican [a-z]{1,11}|grep -x '[a-z]\\{1,11\\}' /usr/share/dict/words"
  "wamerican, all|letters_split </usr/share/dict/words"
  "wamerican-small|letters_split </usr/share/dict/american-english-small"
  "SCOWL 40|scowl 40 | letters_split"
  "SCOWL 40 + 50 up to 6 letters|{ scowl 40; cat \$scowl_dir/{english,american}-{words,upper}.50 | grep -x '.\\{1,6\\}'; } | letters_split"
  "SCOWL 40 + 50 up to 9 letters|{ scowl 40; cat \$scowl_dir/{english,american}-{words,upper}.50 | grep -x '.\\{1,9\\}'; } | letters_split"
  "SCOWL 50|scowl 50 | letters_split"
)

# Distinct words of each text (runs of ASCII letters and digits, lower
# case), one a line, and aspell's count.
for t in "${texts[@]}"; do
  tr -cs 'A-Za-z0-9' '\n' <"$work/$t.txt" | tr 'A-Z' 'a-z' | grep . |
    sort -u >"$work/$t.words"
  aspell --lang=en_US list <"$work/$t.txt" | tr 'A-Z' 'a-z' | sort -u \
    >"$work/$t.aspell"
done

# Marked words of a checker's output on a words file (one word a line: a
# marker line follows each unknown word).
marked() {
  awk 'prev != "" && /^\*+$/ { print prev } { prev = $0 }' "$1"
}

# Words with a digit are left out of the counts: every recipe here holds
# letters only, so the checker marks every number (aspell skips them).
letters_only() { grep -vc '[0-9]' "$1" || true; }
numbers=()
for t in "${texts[@]}"; do
  numbers+=("$(grep -c '[0-9]' "$work/$t.words" || true)")
done

# The best of three runs of a command, in seconds.
best_time() {
  local best= run t
  for run in 1 2 3; do
    t=$( { TIMEFORMAT=%R; time "$@" >/dev/null 2>&1; } 2>&1 )
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
    fi
  done
  echo "$best"
}

printf '| recipe | words | fortunes | all fortunes | copyright files | index messages, first run (spellcheck / -small) | later runs | answers right | spellcheck on the copyright files (s) |\n'
printf '|---|---:|---:|---:|---:|---|---|---|---:|\n'
printf '| `aspell list` (en_US) | | %s | %s | %s | | | | |\n' \
  "$(letters_only "$work/fortunes.aspell")" \
  "$(letters_only "$work/all-fortunes.aspell")" \
  "$(letters_only "$work/copyright.aspell")"
i=0
for entry in "${recipes[@]}"; do
  name=${entry%%|*}
  recipe=${entry#*|}
  dir=$work/recipe-$i
  mkdir -p "$dir"
  eval "$recipe" | "$bin/dictsort" -u >"$dir/dict" 2>/dev/null
  words=$(wc -l <"$dir/dict")
  tr 'A-Z' 'a-z' <"$dir/dict" | sort -u >"$dir/dict.lower"
  right=yes
  counts=()
  first=()
  later=()
  for t in "${texts[@]}"; do
    for program in spellcheck spellcheck-small; do
      rm -f "$dir/dictdx"
      (cd "$dir" && "$bin/$program" "$work/$t.words" >"$dir/out" || true)
      marked "$dir/out" | sort -u >"$dir/$t.$program"
      if [[ $t == fortunes ]]; then
        first+=("$(grep -c '^dict.*!!$' "$dir/out" || true)")
        (cd "$dir" && "$bin/$program" "$work/$t.words" >"$dir/out2" || true)
        later+=("$(grep -c '^dict.*!!$' "$dir/out2" || true)")
      fi
    done
    # The plain answer: a word is unknown when it is not in the list, or
    # is 30 or more bytes long.
    comm -23 "$work/$t.words" "$dir/dict.lower" >"$dir/$t.expected"
    awk 'length($0) >= 30' "$work/$t.words" >>"$dir/$t.expected"
    sort -u -o "$dir/$t.expected" "$dir/$t.expected"
    cmp -s "$dir/$t.expected" "$dir/$t.spellcheck" || right=no
    cmp -s "$dir/$t.expected" "$dir/$t.spellcheck-small" || right=no
    counts+=("$(letters_only "$dir/$t.spellcheck")")
  done
  rm -f "$dir/dictdx"
  (cd "$dir" && "$bin/spellcheck" /dev/null >/dev/null || true)
  seconds=$(cd "$dir" && best_time "$bin/spellcheck" "$work/copyright.txt")
  printf '| %s | %s | %s | %s | %s | %s / %s | %s / %s | %s | %s |\n' "$name" \
    "$words" "${counts[0]}" "${counts[1]}" "${counts[2]}" "${first[0]}" \
    "${first[1]}" "${later[0]}" "${later[1]}" "$right" "$seconds"
  i=$((i + 1))
done
echo
printf 'Distinct words: %s, %s and %s; left out as numbers: %s, %s and %s.\n' \
  "$(wc -l <"$work/fortunes.words")" "$(wc -l <"$work/all-fortunes.words")" \
  "$(wc -l <"$work/copyright.words")" "${numbers[@]}"
echo
echo "(recipes: see the script; dictionaries and marked words in $work)"
