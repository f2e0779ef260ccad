#!/usr/bin/env bash
# The benchmark: builds Release into its own build directory, installs the
# baselines and the inputs' sources from Debian, prepares deterministic
# inputs, and prints tables of throughput, ratios and peak memory, the
# hyphenation agreement with libhyphen, the target check and the
# micro-benchmarks. Takes several minutes; needs root for apt-get when a
# package is missing.
#
# Usage: bench/run.sh [--quick]
#   --quick           one run of each command and no scale runs
# Environment:
#   BENCH_WORK        work directory (default /tmp/spelltools-bench)
#   BENCH_BUILD       build directory (default build-bench in the tree)
#   BENCH_RUNS        runs per figure, of which the median is taken (5)
#   BENCH_BEFORE      a measure.py JSON file of an earlier build, for a
#                     before/after table
#   BENCH_BIN         measure these programs instead of building them
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench}
build=${BENCH_BUILD:-$root/build-bench}
runs=${BENCH_RUNS:-5}
set_name=full
if [[ ${1:-} == --quick ]]; then
  runs=1
  set_name=headline
fi
patterns=/usr/share/hyphen/hyph_en_US.dic

bench/install_missing.sh cmake g++ make python3 fortunes fortunes-min \
  wamerican wamerican-huge aspell aspell-en libhyphen-dev hyphen-en-us \
  gnuplot-nox libbenchmark-dev

mkdir -p "$work"
if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$BENCH_BIN
else
  echo "== building Release in $build" >&2
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
  bin=$build/bin
fi
cc -O2 -o "$work/runstat" bench/runstat.c
cc -O2 -o "$work/hyphen_driver" bench/hyphen_driver.c -lhyphen

# The inputs depend only on the packages and on prepare_inputs.py, so they
# are made again only when the script changed.
stamp=$(sha256sum bench/prepare_inputs.py | cut -d' ' -f1)
if [[ ! -f $work/inputs/.stamp || $(cat "$work/inputs/.stamp") != "$stamp" ]]; then
  echo "== preparing inputs in $work/inputs" >&2
  python3 bench/prepare_inputs.py "$work/inputs"
  echo "$stamp" >"$work/inputs/.stamp"
fi

echo "== hyphenation agreement" >&2
"$bin/hyphenate" <"$work/inputs/hyph-quality.txt" >"$work/quality-ours.txt"
"$work/hyphen_driver" "$patterns" <"$work/inputs/hyph-quality.txt" \
  >"$work/quality-libhyphen.txt"
python3 bench/quality.py "$work/quality-ours.txt" \
  "$work/quality-libhyphen.txt" >"$work/quality.json"

echo "== timing (median of $runs runs)" >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
python3 bench/measure.py --bin "$bin" --inputs "$work/inputs" \
  --work "$work" --driver "$work/hyphen_driver" --runstat "$work/runstat" \
  --patterns "$patterns" --runs "$runs" --set "$set_name" \
  --json "$work/results.json"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

report_args=("$work/results.json" --quality "$work/quality.json"
             --plot "$work/throughput.png")
if [[ -n ${BENCH_BEFORE:-} ]]; then
  report_args+=(--before "$BENCH_BEFORE")
fi
{
  python3 bench/report.py "${report_args[@]}"
  echo
  echo "### Machine"
  echo
  echo '```'
  lscpu | grep -E '^(Model name|CPU\(s\)|Thread|L1d|L2|L3)' || true
  free -g | head -2
  uname -srm
  echo "load average before / after timing: $load_before / $load_after"
  echo "code: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo '```'
  for micro in micro_bench hyphenate_bench; do
    [[ -x $bin/$micro ]] || continue
    echo
    echo "### Micro-benchmarks: $micro (Google Benchmark, median of 3)"
    echo
    echo '```'
    "$bin/$micro" --benchmark_min_time=0.2 --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true 2>/dev/null |
      grep -E '^(Benchmark|-+$|BM_.*_median)' || true
    echo '```'
  done
} | tee "$work/report.md"
echo "== report: $work/report.md, plot: $work/throughput.png" >&2
