#!/usr/bin/env bash
# dictsort on a word list of about 100 MB: wamerican-huge repeated until it
# passes 100 MB, once as it is (already sorted, repeated) and once shuffled
# from a fixed seed. Prints the best of three runs, wall time and peak
# memory (GNU time), for `dictsort` and `dictsort -u`.
#
# Usage: bench/dictsort.sh [BIN_DIR]     (default build/bin)
# Environment: DICTSORT_WORK, the work directory (default
# /tmp/spelltools-dictsort).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${DICTSORT_WORK:-/tmp/spelltools-dictsort}
[[ -x $bin/dictsort ]] || { echo "no $bin/dictsort; build first" >&2; exit 2; }
bench/install_missing.sh wamerican-huge time python3
mkdir -p "$work"

python3 - "$work" <<'EOF'
import random
import sys

work = sys.argv[1]
with open("/usr/share/dict/american-english-huge", "rb") as f:
    words = f.read()
repeats = -(-100 * 1000 * 1000 // len(words))
with open(work + "/repeated.txt", "wb") as f:
    f.write(words * repeats)
lines = (words * repeats).splitlines(keepends=True)
random.Random(20261222).shuffle(lines)
with open(work + "/shuffled.txt", "wb") as f:
    f.writelines(lines)
EOF

printf '| input | MB | options | seconds | peak RSS MiB | x input |\n'
printf '|---|---:|---|---:|---:|---:|\n'
for input in repeated shuffled; do
  file=$work/$input.txt
  bytes=$(stat -c %s "$file")
  for options in "" "-u"; do
    best_s=
    best_kib=
    for run in 1 2 3; do
      /usr/bin/time -o "$work/time" -f '%e %M' \
        "$bin/dictsort" $options "$file" >/dev/null 2>/dev/null
      read -r s kib <"$work/time"
      if [[ -z $best_s ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
        best_s=$s
        best_kib=$kib
      fi
    done
    awk -v i="$input" -v b="$bytes" -v o="${options:-(none)}" -v s="$best_s" \
      -v k="$best_kib" 'BEGIN {
        printf "| %s | %.1f | %s | %.2f | %.0f | %.1f |\n",
          i, b / 1e6, o, s, k / 1024, k * 1024 / b }'
  done
done
