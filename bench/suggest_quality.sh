#!/usr/bin/env bash
# The suggestions against `aspell -a` (modes normal and slow) on the same
# dictionary, in one run: top-1 and top-5 on codespell's misspellings
# (dictionary.txt) and lintian's corrections, words per second over each
# whole list in one pipe, peak memory, of the suggester alone
# (bench/suggest_driver) and of `spellcheck-list -a` with the installed
# default dictionary; the run time of one typo through spellcheck-list's
# pipe, start-up included (hyperfine), and the peak memory of
# spellcheck-list on a text with and without --suggest; then the run time
# of one typo and of ten through the suggester alone, start-up and loading
# included, against `echo typo | aspell -a` with aspell's own en_US and
# with the master made from the same words (hyperfine). Prints markdown
# tables (bench/suggest_quality.py says how pairs are kept and counted).
#
# The dictionary is dictionaries/en_US.dict with its levels when the tree
# has them; else one of SCOWL's American words up to size 60, made in the
# work folder with the size of each word as its levels (and
# spellcheck-list -a is given that one).
#
# Usage: bench/suggest_quality.sh [DICT [LEVELS]]
# Environment: BENCH_WORK (default /tmp/spelltools-bench/suggest),
# BENCH_BUILD (default build-bench in the tree), RUNS (default 3),
# BASE_REV (a revision whose spellcheck-list is measured beside this
# one's for memory, built in the work folder; none by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench/suggest}
build=${BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-3}

bench/install_missing.sh cmake g++ make python3 aspell aspell-en codespell \
  lintian scowl hyperfine
mkdir -p "$work"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target suggest_driver spellcheck-list dictionaries >/dev/null
cc -O2 -o "$work/runstat" bench/runstat.c

dict=${1:-}
levels=${2:-}
if [[ -z $dict && -f dictionaries/en_US.dict ]]; then
  dict=$root/dictionaries/en_US.dict
  [[ -f $dict.levels ]] && levels=$dict.levels
fi
if [[ -z $dict ]]; then
  # Each word of SCOWL's English and American lists up to size 60 with
  # the smallest size it comes from; words with an apostrophe cut into
  # their parts, as the checker looks them up.
  dict=$work/en_US.dict
  levels=$work/en_US.dict.levels
  for f in /usr/share/dict/scowl/{english,american}-*.{10,20,35,40,50,55,60}; do
    [[ -f $f ]] || continue
    iconv -f latin1 -t utf-8 "$f" | LC_ALL=C grep -x "[A-Za-z']*" |
      tr "'" '\n' | awk -v s="${f##*.}" 'NF {print $0, s}'
  done | LC_ALL=C sort -k1,1 -k2,2n | awk '$1 != w {print; w = $1}' \
    >"$work/levels.unsorted"
  python3 -c '
import sys
rows = [l.split() for l in open(sys.argv[1])]
rows.sort(key=lambda r: (r[0].lower(), r[0]))
with open(sys.argv[2], "w") as d, open(sys.argv[3], "w") as v:
    for w, s in rows:
        d.write(w + "\n")
        v.write(w + " " + s + "\n")
' "$work/levels.unsorted" "$dict" "$levels"
fi

# spellcheck-list -a reads the installed form of the default dictionary:
# the build's copy with its index and levels.
list_dict=$dict
if [[ $dict == "$root/dictionaries/en_US.dict" ]]; then
  list_dict=$build/share/spelltools/en_US.dict
fi
base=()
if [[ -n ${BASE_REV:-} ]]; then
  rm -rf "$work/base-src"
  mkdir -p "$work/base-src"
  git archive "$BASE_REV" | tar -x -C "$work/base-src"
  cmake -S "$work/base-src" -B "$work/base-build" -DCMAKE_BUILD_TYPE=Release \
    -DSPELLTOOLS_TESTS=OFF -DSPELLTOOLS_BENCHMARKS=OFF >/dev/null
  cmake --build "$work/base-build" -j"$(nproc)" --target spellcheck-list \
    >/dev/null
  base=(--base-list "$work/base-build/bin/spellcheck-list" --base-name
    "$BASE_REV")
fi

python3 bench/suggest_quality.py --dict "$dict" ${levels:+--levels "$levels"} \
  --driver "$build/bin/suggest_driver" --runstat "$work/runstat" \
  --list "$build/bin/spellcheck-list" --list-dict "$list_dict" "${base[@]}" \
  --work "$work" --runs "$runs"

# One typo and ten, each a whole run of a speller with its start-up.
printf 'mispelt\n' >"$work/one.words"
head -n 10 "$work/codespell.words" >"$work/ten.words"
sed 's/^/^/' "$work/one.words" >"$work/one.aspell-in"
sed 's/^/^/' "$work/ten.words" >"$work/ten.aspell-in"
driver="$build/bin/suggest_driver $dict${levels:+ $levels}"
echo
echo "Run time of a few typos, start-up included (hyperfine, mean of" \
  "$((10 * runs)) runs):"
echo
for n in one ten; do
  hyperfine --warmup 5 --runs $((10 * runs)) --style none \
    --export-markdown "$work/$n.md" \
    -n "spelltools, $n" "$driver <$work/$n.words" \
    -n "aspell -a en_US, $n" "aspell -a -d en_US <$work/$n.aspell-in" \
    -n "aspell -a same words, $n" \
    "aspell -a --master=$work/suggest.rws <$work/$n.aspell-in" >/dev/null
  if [[ $n == one ]]; then cat "$work/$n.md"; else tail -n 3 "$work/$n.md"; fi
done
