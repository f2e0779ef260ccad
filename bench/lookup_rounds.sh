#!/usr/bin/env bash
# The checkers on 25 MB of prose and of random letter words (the inputs
# and the 35,000-word dictionary of bench/prepare_inputs.py), side by side
# in one run: `spellcheck` and `spellcheck-list --strict` of this build and
# of an earlier one (BEFORE_BIN, when given), `wc -w` (C.UTF-8) and
# `aspell list`, ROUNDS interleaved rounds of all of them; the median of
# each, the median of the per-round ratios to `wc -w`, the instructions per
# byte on the first 10 MiB from callgrind, and the peak memory on 100 MiB
# of prose. The outputs of the two builds are compared byte for byte first.
# Prints markdown tables.
#
# Usage: bench/lookup_rounds.sh
# Environment: BENCH_WORK (default /tmp/spelltools-bench), BENCH_BIN (the
# programs to measure; default a Release build in build-bench), BEFORE_BIN
# (an earlier build's bin directory), ROUNDS (default 11).
set -euo pipefail
# wc -w counts words as C.UTF-8 has them; the others do not read the locale
# for these texts.
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench}
rounds=${ROUNDS:-11}
bench/install_missing.sh python3 valgrind aspell aspell-en fortunes \
  wamerican

if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$BENCH_BIN
else
  cmake -S . -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release \
    -DSPELLTOOLS_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" -j8 --target spellcheck spellcheck-list \
    >/dev/null
  bin=$root/build-bench/bin
fi
before=${BEFORE_BIN:-}
mkdir -p "$work"
cc -O2 -o "$work/runstat" bench/runstat.c
stamp=$(sha256sum bench/prepare_inputs.py | cut -d' ' -f1)
if [[ ! -f $work/inputs/.stamp || $(cat "$work/inputs/.stamp") != "$stamp" ]]; then
  python3 bench/prepare_inputs.py "$work/inputs"
  echo "$stamp" >"$work/inputs/.stamp"
fi
in=$work/inputs
run=$work/lookup-rounds
mkdir -p "$run/home"
cp "$in/dict-35k/dict" "$run/dict"
rm -f "$run/dictdx"
(cd "$run" && "$bin/spellcheck" /dev/null >/dev/null 2>&1) || true
head -c $((10 << 20)) "$in/prose-25m.txt" >"$run/prose-10m.txt"

names=()
commands=()
add() { names+=("$1"); commands+=("$2"); }
for b in this before; do
  d=$bin
  [[ $b == before ]] && d=$before
  [[ -z $d ]] && continue
  add "spellcheck $b" "$d/spellcheck"
  add "spellcheck-list --strict $b" "$d/spellcheck-list --strict --words --dict=$run/dict"
done
add "wc -w" "wc -w"
add "aspell list" "aspell list --lang=en_US"

if [[ -n $before ]]; then
  for text in prose-25m random-25m; do
    for p in "spellcheck" "spellcheck-list --strict --words --dict=$run/dict"; do
      # shellcheck disable=SC2086
      cmp -s <(cd "$run" && HOME=$run/home $bin/$p "$in/$text.txt") \
        <(cd "$run" && HOME=$run/home $before/$p "$in/$text.txt") || {
        echo "lookup_rounds: $p differs from the earlier build on $text" >&2
        exit 1
      }
    done
  done
fi

: >"$run/times"
for ((r = 0; r < rounds; ++r)); do
  for text in prose-25m random-25m; do
    for i in "${!names[@]}"; do
      # The checkers read the file named; the others standard input.
      case ${names[$i]} in
      spellcheck*) args=("$in/$text.txt") input=/dev/null ;;
      *) args=() input=$in/$text.txt ;;
      esac
      # shellcheck disable=SC2086
      t=$(HOME=$run/home "$work/runstat" "$input" "$run" ${commands[$i]} \
        "${args[@]}")
      printf '%s\t%s\t%s\t%s\n' "$r" "$text" "${names[$i]}" "${t%% *}" \
        >>"$run/times"
    done
  done
done
: >"$run/instructions"
for i in "${!names[@]}"; do
  [[ ${names[$i]} == aspell* ]] && continue
  case ${names[$i]} in
  spellcheck*) args=("$run/prose-10m.txt") input=/dev/null ;;
  *) args=() input=$run/prose-10m.txt ;;
  esac
  # shellcheck disable=SC2086
  # (The checkers' status is 1 when words are listed.)
  n=$(cd "$run" && { HOME=$run/home valgrind --tool=callgrind \
    --callgrind-out-file=/dev/null ${commands[$i]} "${args[@]}" <"$input" \
    2>&1 >/dev/null || true; } | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  printf '%s\t%s\n' "${names[$i]}" "$n" >>"$run/instructions"
done
: >"$run/peaks"
for i in "${!names[@]}"; do
  [[ ${names[$i]} == spellcheck* ]] || continue
  # shellcheck disable=SC2086
  p=$(HOME=$run/home "$work/runstat" /dev/null "$run" ${commands[$i]} \
    "$in/prose-100mib.txt" | cut -d' ' -f2)
  printf '%s\t%s\n' "${names[$i]}" "$p" >>"$run/peaks"
done

python3 - "$run" "$(stat -c %s "$in/prose-25m.txt")" "$((10 << 20))" <<'PY'
import collections, statistics, sys
run, size, small = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t = collections.defaultdict(dict)
for line in open(f"{run}/times"):
    r, text, name, s = line.rstrip("\n").split("\t")
    t[(text, name)][int(r)] = float(s)
names = sorted({n for _, n in t}, key=lambda n: (n.startswith(("wc", "aspell")), n))
ins = {k: v for k, v in (l.rstrip("\n").split("\t")
                         for l in open(f"{run}/instructions")) if v}
peaks = dict(l.rstrip("\n").split("\t") for l in open(f"{run}/peaks"))
print("| program | prose MB/s | x wc -w | random MB/s | x wc -w | instr./byte (prose) | peak on 100 MiB |")
print("|---|---:|---:|---:|---:|---:|---:|")
for n in names:
    row = [n]
    for text in ("prose-25m", "random-25m"):
        s = t[(text, n)]
        w = t[(text, "wc -w")]
        row.append(f"{size / statistics.median(s.values()) / 1e6:.0f}")
        row.append(f"{statistics.median(w[r] / s[r] for r in s):.2f}")
    row.append(f"{int(ins[n]) / small:.1f}" if n in ins else "")
    row.append(f"{int(peaks[n]) / 1024:.1f} MiB" if n in peaks else "")
    print("| " + " | ".join(row) + " |")
PY
