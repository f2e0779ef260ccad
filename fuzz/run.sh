#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# all at once. Any crash, leak, sanitizer report, hang (an input that
# takes longer than FUZZ_TIMEOUT seconds) or broken invariant makes the
# script fail and names the input that caused it.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 60; TARGETs are check_text, dictionary, hyphenate,
# list and pipe (default: all five). Environment: BUILD_DIR (default build-fuzz in the
# source tree), FUZZ_JOBS (parallel processes per target, default 1),
# FUZZ_TIMEOUT (default 10), FUZZ_MAX_LEN (default 8192).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(check_text dictionary hyphenate ignore list pipe)
build=${BUILD_DIR:-$src/build-fuzz}
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-10}
max_len=${FUZZ_MAX_LEN:-8192}

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DSPELLTOOLS_FUZZ=ON -DSPELLTOOLS_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target "${targets[@]/%/_fuzzer}"

# The seeds stay as committed; what the fuzzers add goes to the build tree.
pids=()
for t in "${targets[@]}"; do
  work=$build/fuzz-run/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/* "$work"/*.log
  args=(-max_total_time="$seconds" -timeout="$timeout" -max_len="$max_len"
        -print_final_stats=1 -artifact_prefix="$work/artifacts/"
        "$work/corpus" "$src/fuzz/corpus/$t")
  if ((jobs > 1)); then
    args=(-jobs="$jobs" -workers="$jobs" "${args[@]}")
  fi
  (cd "$work" && exec "$build/bin/${t}_fuzzer" "${args[@]}" >run.log 2>&1) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  work=$build/fuzz-run/$t
  status=0
  wait "${pids[$i]}" || status=$?
  # With several jobs the parent only counts them; each job logs on its own.
  found=$(ls "$work/artifacts" 2>/dev/null || true)
  if ((status != 0)) || [[ -n $found ]]; then
    failed=1
    echo "FAIL $t (exit status $status)"
    tail -n 60 "$work"/*.log
    for f in $found; do echo "input: $work/artifacts/$f"; done
  else
    runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$work"/*.log |
           awk '{s += $2} END {print s + 0}')
    echo "ok   $t: ${seconds} s x $jobs, $runs inputs"
  fi
done
exit "$failed"
