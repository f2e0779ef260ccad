#!/usr/bin/env bash
# One typo and one known word through the pipe protocol, `spellcheck-list
# -a` with the installed dictionary as built (its words for the suggestions
# mapped from en_US.dict.suggest), with a copy of it without that file
# (the words loaded from the text), and `aspell -a` with its en_US, each
# also with empty input (start-up: the version line, the dictionary
# opened). ROUNDS interleaved rounds of every command, the median of each,
# the ratio to aspell per round, and the instructions of one run of each
# from callgrind. Prints a markdown table.
#
# Usage: bench/pipe_typo.sh [BUILD]
# Environment: ROUNDS (default 41), BENCH_WORK (default
# /tmp/spelltools-bench/pipe-typo); BUILD defaults to build-bench in the
# tree, configured and built here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench/pipe-typo}
build=${1:-$root/build-bench}
rounds=${ROUNDS:-41}

bench/install_missing.sh aspell aspell-en valgrind
mkdir -p "$work/home" "$work/text"
if [[ -z ${1:-} ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j8 --target spellcheck-list dictionaries >/dev/null
fi
cc -O2 -o "$work/runstat" bench/runstat.c
list=$build/bin/spellcheck-list
mapped=$build/share/spelltools/en_US.dict
# The same dictionary, levels, index and words of code without the
# suggester's file.
cp "$mapped" "$mapped.levels" "${mapped}dx" "$work/text/"
if [[ -f $(dirname "$mapped")/code.words ]]; then
  cp "$(dirname "$mapped")/code.words" "$work/text/"
fi
text=$work/text/en_US.dict
printf '' >"$work/empty"
printf 'teh\n' >"$work/typo"
printf 'the\n' >"$work/known"
for input in empty typo known; do
  cmp -s <(HOME=$work/home "$list" -a --dict="$mapped" <"$work/$input") \
    <(HOME=$work/home "$list" -a --dict="$text" <"$work/$input") || {
    echo "pipe_typo: the mapped and the loaded words answer $input apart" >&2
    exit 1
  }
done

names=()
commands=()
for input in empty typo known; do
  names+=("mapped $input" "text $input" "aspell $input")
  commands+=("$list -a --dict=$mapped" "$list -a --dict=$text"
    "aspell -a --lang=en_US")
done
: >"$work/times"
for ((r = 0; r < rounds; ++r)); do
  for i in "${!names[@]}"; do
    input=${names[$i]##* }
    # shellcheck disable=SC2086
    t=$(HOME=$work/home "$work/runstat" "$work/$input" "$work" ${commands[$i]})
    printf '%s\t%s\t%s\n' "$r" "${names[$i]}" "${t%% *}" >>"$work/times"
  done
done
: >"$work/instructions"
for i in "${!names[@]}"; do
  input=${names[$i]##* }
  # shellcheck disable=SC2086
  n=$(HOME=$work/home valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    ${commands[$i]} <"$work/$input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  printf '%s\t%s\n' "${names[$i]}" "$n" >>"$work/instructions"
done

python3 - "$work/times" "$work/instructions" <<'PY'
import collections, statistics, sys
times = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    r, name, t = line.rstrip("\n").split("\t")
    times[name][int(r)] = float(t) * 1000
ins = dict(l.rstrip("\n").split("\t") for l in open(sys.argv[2]))
med = {n: statistics.median(v.values()) for n, v in times.items()}
def above(n):
    kind, inp = n.split()
    return [times[n][r] - times[f"{kind} empty"][r] for r in times[n]]
print("| command | input | median ms | above start-up ms | vs aspell -a (median of per-round ratios) | instructions |")
print("|---|---|---|---|---|---|")
for inp in ("empty", "typo", "known"):
    for kind in ("mapped", "text", "aspell"):
        n = f"{kind} {inp}"
        a = f"aspell {inp}"
        ratio = statistics.median(times[n][r] / times[a][r] for r in times[n])
        up = "" if inp == "empty" else f"{statistics.median(above(n)):.2f}"
        print(f"| {kind} | {inp} | {med[n]:.2f} | {up} | {ratio:.2f} | {int(ins[n]) / 1e6:.1f} M |")
PY
