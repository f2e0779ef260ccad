#!/usr/bin/env bash
# spellcheck-list -r with 1, 2 and 4 threads (-j) over three trees: a
# gunzipped copy of /usr/share/doc, /usr/include and Python's library,
# side by side with `wc -w` and `aspell list` over the same files' bytes
# (cat of every regular file) and four spellcheck-list processes started
# by `xargs -P4` over the files of `find`. Interleaved rounds; the median
# wall time, its ratio to `wc -w` and to -j 1, the CPU time and the peak
# resident set size of each command.
#
# Usage: bench/jobs.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin)
# Environment:
#   JOBS_WORK     work directory (default /tmp/spelltools-jobs)
#   JOBS_ROUNDS   rounds (default 5)
# Needs (installed with apt-get when missing, as root): aspell, aspell-en,
# python3 (for the library's tree).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${JOBS_WORK:-/tmp/spelltools-jobs}
rounds=${JOBS_ROUNDS:-5}
dict=$bin/../share/spelltools/en_US.dict
[[ -x $bin/spellcheck-list && -f $dict ]] || {
  echo "no $bin/spellcheck-list or $dict; build first" >&2
  exit 2
}
bench/install_missing.sh aspell aspell-en python3

mkdir -p "$work"
export LC_ALL=C
export HOME=$work
cp "$dict" "$work/en_US.dict"
cp "${dict}dx" "$work/en_US.dictdx"
cc -O2 -o "$work/runstat" bench/runstat.c
if [[ ! -d $work/doc ]]; then
  cp -r /usr/share/doc "$work/doc.part"
  find "$work/doc.part" -name '*.gz' -type f -exec gunzip -fq {} + || true
  mv "$work/doc.part" "$work/doc"
fi
python_lib=$(python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')
list="$bin/spellcheck-list --dict=$work/en_US.dict --no-config"

run_tree() {
  local name=$1 tree=$2
  local size
  size=$(du -sb --apparent-size "$tree" | cut -f1)
  local -a names=(wc-w aspell-list xargs-P4 j1 j2 j4)
  local -a commands=(
    "find $tree -type f -print0 | xargs -0 cat | wc -w"
    "find $tree -type f -print0 | xargs -0 cat | aspell list"
    "find $tree -type f -print0 | xargs -0 -P4 -n 64 $list"
    "$list -r -j 1 $tree"
    "$list -r -j 2 $tree"
    "$list -r -j 4 $tree"
  )
  local results=$work/$name.times
  : >"$results"
  for ((r = 0; r < rounds; ++r)); do
    for i in "${!names[@]}"; do
      printf '%s %s\n' "${names[$i]}" \
        "$("$work/runstat" /dev/null "$work" /bin/sh -c "${commands[$i]}")" \
        >>"$results"
    done
  done
  python3 - "$name" "$size" "$results" <<'PY'
import statistics, sys
name, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = {}
for line in open(path):
    n, secs, rss, cpu, status = line.split()
    rows.setdefault(n, []).append((float(secs), int(rss), float(cpu)))
med = {n: statistics.median(s for s, _, _ in v) for n, v in rows.items()}
print(f"### {name}: {size / 1e6:.0f} MB, {len(rows['j1'])} rounds")
print("| command | median s | MB/s | x wc -w | x -j 1 | CPU s | peak RSS MiB |")
print("| --- | --- | --- | --- | --- | --- | --- |")
for n, v in rows.items():
    print(f"| {n} | {med[n]:.3f} | {size / 1e6 / med[n]:.0f} | "
          f"{med['wc-w'] / med[n]:.2f} | {med['j1'] / med[n]:.2f} | "
          f"{statistics.median(c for _, _, c in v):.2f} | "
          f"{max(r for _, r, _ in v) / 1024:.1f} |")
print()
PY
}

echo "$(nproc) cores; $(uname -m)"
run_tree doc "$work/doc"
run_tree include /usr/include
run_tree python "$python_lib"
