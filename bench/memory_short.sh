#!/usr/bin/env bash
# spellcheck-list --suggest where suggestions repeat and where memory runs
# short, with the installed default dictionary:
#
# - a line of 2,000,000 typos of ten kinds (15 MB), with and without -u,
#   and hunspell -a on the first 20,000 of them one a line, for scale;
# - a 10 MB text of the dictionary's 20,000 first words of four letters or
#   more with one typo in a hundred (about 9,900 distinct), without a limit
#   and under address space limits (ulimit -v) of 6, 12, 16 and 24 MiB: the
#   time, the status and the first message.
# With BEFORE_BIN naming an older build, its spellcheck-list runs beside.
#
# Usage: bench/memory_short.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin)
# Environment:
#   MEMORY_SHORT_WORK   work directory (default /tmp/spelltools-memory-short)
#   BEFORE_BIN          the programs of an older build, to compare with
# Needs (installed with apt-get when missing, as root): python3, hunspell,
# hunspell-en-us.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${MEMORY_SHORT_WORK:-/tmp/spelltools-memory-short}
dict=$bin/../share/spelltools/en_US.dict
[[ -x $bin/spellcheck-list && -f $dict ]] || {
  echo "no $bin/spellcheck-list or $dict; build first" >&2
  exit 2
}
bench/install_missing.sh python3 hunspell hunspell-en-us
rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C HOME=$work
python3 - "$dict" "$work" <<'PY'
import random, sys
dict_path, work = sys.argv[1], sys.argv[2]
random.seed(1)
typos = ["teh", "qiuck", "mispelt", "recieve", "wierd", "acommodate",
         "seperate", "occured", "untill", "beleive"]
line = [random.choice(typos) for _ in range(2000000)]
open(work + "/repeated.txt", "w").write(" ".join(line) + "\n")
open(work + "/repeated-lines.txt", "w").write("\n".join(line[:20000]) + "\n")
words = [w for w in open(dict_path).read().split()
         if w.isalpha() and w.islower() and len(w) > 3][:20000]
random.seed(3)
out, size = [], 0
while size < 10_000_000:
    w = random.choice(words)
    if random.random() < 0.01:
        i = random.randrange(len(w))
        w = w[:i] + random.choice("abcdefghijklmnopqrstuvwxyz") + w[i + 1:]
    out.append(w)
    size += len(w) + 1
open(work + "/typos.txt", "w").write(
    "\n".join(" ".join(out[i:i + 12]) for i in range(0, len(out), 12)) + "\n")
PY

# seconds PROGRAM ARGS...: wall time of one run, to standard output.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

echo "| run | seconds |"
echo "|---|---|"
for build in "$bin" ${BEFORE_BIN:+"$BEFORE_BIN"}; do
  name=$([[ $build == "$bin" ]] && echo "this build" || echo "before")
  for u in "" "-u"; do
    echo "| $name, --suggest $u, 2,000,000 typos on one line |" \
      "$(seconds "$build/spellcheck-list" --dict="$dict" --suggest $u \
        "$work/repeated.txt") |"
  done
done
echo "| hunspell -a, the first 20,000 of them one a line |" \
  "$(seconds sh -c "hunspell -a -d en_US < '$work/repeated-lines.txt'") |"
echo
echo "| build | limit | seconds | status | message |"
echo "|---|---|---|---|---|"
for build in "$bin" ${BEFORE_BIN:+"$BEFORE_BIN"}; do
  name=$([[ $build == "$bin" ]] && echo "this build" || echo "before")
  for mib in none 6 12 16 24; do
    limit=$([[ $mib == none ]] && echo unlimited || echo $((mib * 1024)))
    start=$(date +%s.%N)
    set +e
    (ulimit -v "$limit" && exec timeout 600 "$build/spellcheck-list" \
      --dict="$dict" --suggest "$work/typos.txt") \
      >"$work/out" 2>"$work/err"
    status=$?
    set -e
    end=$(date +%s.%N)
    echo "| $name | $mib | $(echo "$end - $start" | bc) | $status |" \
      "$(head -1 "$work/err") |"
  done
done
