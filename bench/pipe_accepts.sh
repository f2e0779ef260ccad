#!/usr/bin/env bash
# A pipe session that accepts words between suggestions, as an editor
# sends them while a buffer's words are accepted: N x (`@zqwordI`,
# `^teh`) against the same 2N lines with the accepts first, through
# `spellcheck-list -a` with dictionaries/en_US.dict and its levels
# (hyperfine, mean of RUNS runs). Prints a markdown table, and the ratio
# of the interleaved session to the one with the accepts first.
#
# Usage: bench/pipe_accepts.sh [SPELLCHECK_LIST]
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

bench/install_missing.sh hyperfine
mkdir -p "$work"
program=${1:-}
if [[ -z $program ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j8 --target spellcheck-list >/dev/null
  program=$build/bin/spellcheck-list
fi
dict=$root/dictionaries/en_US.dict

# No personal list is read or written: HOME is an empty folder.
mkdir -p "$work/home"
: >"$work/interleaved"
: >"$work/accepts_first"
for ((i = 0; i < n; ++i)); do
  printf '@zqword%d\n^teh\n' "$i" >>"$work/interleaved"
  printf '@zqword%d\n' "$i" >>"$work/accepts_first"
done
for ((i = 0; i < n; ++i)); do printf '^teh\n' >>"$work/accepts_first"; done

run() {
  HOME=$work/home "$program" -a --dict="$dict" <"$1" >/dev/null
}
export -f run
export work program dict
hyperfine -N --runs "$runs" --export-json "$work/times.json" \
  --command-name interleaved \
  "bash -c 'run $work/interleaved'" \
  --command-name accepts-first \
  "bash -c 'run $work/accepts_first'" >/dev/null
python3 - "$work/times.json" "$n" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
n = sys.argv[2]
print(f"| session ({n} accepts, {n} suggestions) | mean s | stddev s |")
print("|---|---|---|")
for name in ("interleaved", "accepts-first"):
    r = results[name]
    print(f"| {name} | {r['mean']:.3f} | {r['stddev']:.3f} |")
ratio = results["interleaved"]["mean"] / results["accepts-first"]["mean"]
print(f"\ninterleaved / accepts-first: {ratio:.2f}")
EOF
