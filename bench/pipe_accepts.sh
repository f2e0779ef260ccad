#!/usr/bin/env bash
# A pipe session that accepts words between suggestions, as an editor
# sends them while a buffer's words are accepted: N x (`@zqwordI`,
# `^teh`) against the same 2N lines with the accepts first, through
# `spellcheck-list -a` with dictionaries/en_US.dict and its levels, through
# a second spellcheck-list BASE when given (an earlier build), and through
# `aspell -a` with its en_US (hyperfine, mean of RUNS runs, all in one
# run). Prints a markdown table with, for each program, the ratio of the
# interleaved session to the one with the accepts first.
#
# Usage: bench/pipe_accepts.sh [SPELLCHECK_LIST [BASE]]
# Environment: N (default 200), RUNS (default 10), BENCH_WORK (default
# /tmp/spelltools-bench/pipe-accepts), BENCH_BUILD (default build-bench in
# the tree; used when no SPELLCHECK_LIST is given).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench/pipe-accepts}
build=${BENCH_BUILD:-$root/build-bench}
n=${N:-200}
runs=${RUNS:-10}

bench/install_missing.sh hyperfine aspell aspell-en
mkdir -p "$work"
program=${1:-}
base=${2:-}
if [[ -z $program ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j8 --target spellcheck-list >/dev/null
  program=$build/bin/spellcheck-list
fi
# The dictionary is copied into the work folder, where its index is made.
dict=$work/en_US.dict
cp "$root/dictionaries/en_US.dict" "$dict"
cp "$root/dictionaries/en_US.dict.levels" "$dict.levels"

# No personal list is read or written: HOME is an empty folder.
mkdir -p "$work/home"
: >"$work/interleaved"
: >"$work/accepts_first"
for ((i = 0; i < n; ++i)); do
  printf '@zqword%d\n^teh\n' "$i" >>"$work/interleaved"
  printf '@zqword%d\n' "$i" >>"$work/accepts_first"
done
for ((i = 0; i < n; ++i)); do printf '^teh\n' >>"$work/accepts_first"; done
# The index is made before the timing.
HOME=$work/home "$program" -a --dict="$dict" </dev/null >/dev/null 2>&1 || true

commands=()
for name in this base; do
  p=$program
  [[ $name == base ]] && p=$base
  [[ -z $p ]] && continue
  for session in interleaved accepts_first; do
    commands+=(--command-name "$name $session"
      "sh -c 'HOME=$work/home exec $p -a --dict=$dict <$work/$session'")
  done
done
for session in interleaved accepts_first; do
  commands+=(--command-name "aspell $session"
    "sh -c 'HOME=$work/home exec aspell -a --lang=en_US <$work/$session'")
done
hyperfine -N --runs "$runs" --export-json "$work/times.json" \
  --output=null "${commands[@]}" >/dev/null 2>&1
python3 - "$work/times.json" "$n" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
n = sys.argv[2]
print(f"| program | {n} x (accept, suggest) s | accepts first s | ratio |")
print("|---|---|---|---|")
for name in ("this", "base", "aspell"):
    if f"{name} interleaved" not in results:
        continue
    a = results[f"{name} interleaved"]
    b = results[f"{name} accepts_first"]
    print(f"| {name} | {a['mean']:.3f} ± {a['stddev']:.3f} "
          f"| {b['mean']:.3f} ± {b['stddev']:.3f} "
          f"| {a['mean'] / b['mean']:.2f} |")
EOF
