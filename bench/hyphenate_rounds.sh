#!/usr/bin/env bash
# hyphenate against the libhyphen driver and `wc -w` (C.UTF-8), and against
# an earlier build when BEFORE_BIN names its bin directory: interleaved
# rounds (each round runs every program once on each input, in turn), the
# ratios of each round and their median, and the instruction counts of
# hyphenate (valgrind --tool=callgrind) on the first MiB of each input.
#
# Usage: bench/hyphenate_rounds.sh
# Environment: BENCH_WORK (default /tmp/spelltools-bench), BENCH_BUILD
# (default build-bench in the tree), BENCH_BIN (the programs to measure
# instead of building them), BEFORE_BIN, ROUNDS (default 11).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench}
build=${BENCH_BUILD:-$root/build-bench}
rounds=${ROUNDS:-11}
patterns=/usr/share/hyphen/hyph_en_US.dic

bench/install_missing.sh cmake g++ make python3 fortunes fortunes-min \
  wamerican wamerican-huge libhyphen-dev hyphen-en-us valgrind

if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$BENCH_BIN
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j"$(nproc)" --target hyphenate >/dev/null
  bin=$build/bin
fi
mkdir -p "$work"
cc -O2 -o "$work/hyphen_driver" bench/hyphen_driver.c -lhyphen
stamp=$(sha256sum bench/prepare_inputs.py | cut -d' ' -f1)
if [[ ! -f $work/inputs/.stamp || $(cat "$work/inputs/.stamp") != "$stamp" ]]; then
  python3 bench/prepare_inputs.py "$work/inputs"
  echo "$stamp" >"$work/inputs/.stamp"
fi

python3 - "$bin" "${BEFORE_BIN:-}" "$work" "$patterns" "$rounds" <<'EOF'
import os, statistics, subprocess, sys, time
bin_dir, before, work, patterns, rounds = sys.argv[1:6]
rounds = int(rounds)
inputs = [("word list, 10 MB", f"{work}/inputs/hyph-words-10m.txt"),
          ("prose, 25 MB", f"{work}/inputs/prose-25m.txt")]
programs = [("hyphenate", [f"{bin_dir}/hyphenate"])]
if before:
    programs.append(("hyphenate before", [f"{before}/hyphenate"]))
programs += [("libhyphen driver", [f"{work}/hyphen_driver", patterns]),
             ("wc -w", ["wc", "-w"])]
env = dict(os.environ, LC_ALL="C.UTF-8")

def once(argv, path):
    with open(path, "rb") as f:
        start = time.perf_counter()
        subprocess.run(argv, stdin=f, stdout=subprocess.DEVNULL, env=env,
                       check=True)
        return time.perf_counter() - start

def words(path):
    with open(path, "rb") as f:
        return len(f.read().split())

for title, path in inputs:
    n = words(path)
    times = {name: [] for name, _ in programs}
    for _ in range(rounds):
        for name, argv in programs:
            times[name].append(once(argv, path))
    print(f"\n### {title} ({n:,} words), {rounds} interleaved rounds\n")
    print("| program | median s | M words/s | x hyphenate (median of the rounds' ratios) |")
    print("|---|---:|---:|---:|")
    for name, _ in programs:
        ratios = [t / h for t, h in zip(times[name], times["hyphenate"])]
        med = statistics.median(times[name])
        print(f"| {name} | {med:.4f} | {n / med / 1e6:.1f} | "
              f"{statistics.median(ratios):.2f} |")
    head = f"{work}/hyph-first-mib.txt"
    with open(path, "rb") as f, open(head, "wb") as g:
        g.write(f.read(1 << 20))
    for name, argv in programs:
        if not name.startswith("hyphenate"):
            continue
        with open(head, "rb") as f:
            out = subprocess.run(
                ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                 *argv], stdin=f, stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE, check=True).stderr.decode()
        refs = [l for l in out.splitlines() if "refs:" in l][0].split()[-1]
        print(f"\n{name}: {refs} instructions on its first MiB")
EOF
