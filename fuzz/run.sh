#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# as many at once as the machine has cores, in rounds when there are more
# targets than that. Any crash, leak, sanitizer report, hang (an input that
# takes longer than FUZZ_TIMEOUT seconds) or broken invariant makes the
# script fail and names the input that caused it. Before it runs the
# targets it says how long that will take.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 60; TARGETs are check_text, dictionary, hyphenate,
# ignore, list, mode, pipe, lsp_message and suggest_image (default: all
# nine). Environment: BUILD_DIR (default
# build-fuzz in the source tree), FUZZ_JOBS (parallel processes per target,
# default 1), FUZZ_CORES (the cores to use, default nproc: the build's jobs
# and the processes running at once), FUZZ_TIMEOUT (default 10),
# FUZZ_MAX_LEN (default 8192).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(check_text dictionary hyphenate ignore list mode pipe lsp_message suggest_image)
build=${BUILD_DIR:-$src/build-fuzz}
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-10}
max_len=${FUZZ_MAX_LEN:-8192}
cores=${FUZZ_CORES:-$(nproc)}
((cores >= 1)) || cores=1
# Targets run at once: each takes `jobs` cores; one at least.
at_once=$((cores / jobs))
((at_once >= 1)) || at_once=1
((at_once <= ${#targets[@]})) || at_once=${#targets[@]}
rounds=$(((${#targets[@]} + at_once - 1) / at_once))

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DSPELLTOOLS_FUZZ=ON -DSPELLTOOLS_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j"$cores" \
  --target "${targets[@]/%/_fuzzer}"

echo "fuzzing ${#targets[@]} target(s) for $seconds s each, $at_once at once" \
  "on $cores cores: $rounds round(s), about $((rounds * seconds)) s"

# Starts target $1; its process id lands in pids[$1].
declare -A pids
start() {
  local t=$1
  local work=$build/fuzz-run/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/* "$work"/*.log
  # The seeds stay as committed; what the fuzzers add goes to the build tree.
  local args=(-max_total_time="$seconds" -timeout="$timeout"
              -max_len="$max_len" -print_final_stats=1
              -artifact_prefix="$work/artifacts/"
              "$work/corpus" "$src/fuzz/corpus/$t")
  if ((jobs > 1)); then
    args=(-jobs="$jobs" -workers="$jobs" "${args[@]}")
  fi
  (cd "$work" && exec "$build/bin/${t}_fuzzer" "${args[@]}" >run.log 2>&1) &
  pids[$t]=$!
}

# Waits for target $1 and tells how it went; returns 1 on a finding.
finish() {
  local t=$1
  local work=$build/fuzz-run/$t
  local status=0
  wait "${pids[$t]}" || status=$?
  # With several jobs the parent only counts them; each job logs on its own.
  local found
  found=$(ls "$work/artifacts" 2>/dev/null || true)
  if ((status != 0)) || [[ -n $found ]]; then
    echo "FAIL $t (exit status $status)"
    tail -n 60 "$work"/*.log
    for f in $found; do echo "input: $work/artifacts/$f"; done
    return 1
  fi
  local runs
  runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$work"/*.log |
         awk '{s += $2} END {print s + 0}')
  echo "ok   $t: ${seconds} s x $jobs, $runs inputs"
}

failed=0
began=$SECONDS
for ((first = 0; first < ${#targets[@]}; first += at_once)); do
  round=("${targets[@]:first:at_once}")
  for t in "${round[@]}"; do start "$t"; done
  for t in "${round[@]}"; do finish "$t" || failed=1; done
done
echo "fuzzing took $((SECONDS - began)) s"
exit "$failed"
