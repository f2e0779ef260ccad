#!/usr/bin/env bash
# The checker's speed and memory targets, side by side in one run, printed
# as markdown tables:
#  - a 3 KB letter with the README's 45k-word dict and its dictdx, against
#    `aspell list`, both above the start-up of an empty process
#    (`sh -c true`); and the first run, which builds dictdx;
#  - 25 MB of prose with a 37k-word dict against `wc -w` and `aspell list`;
#    25 MB of random letter words against `aspell list`; spellcheck-small
#    against spellcheck;
#  - 75k- and 300k-word dicts (past the index's reach), against an earlier
#    build when BEFORE_BIN names its bin directory;
#  - peak memory on 100 MiB of prose; the smallest `ulimit -v` at which the
#    letter gives its exact output, beside the one at which an empty C++
#    program starts.
#
# Usage: bench/checker_targets.sh
# Environment: BENCH_WORK (default /tmp/spelltools-bench), BENCH_BUILD
# (default build-bench in the tree), BENCH_BIN (programs to measure instead
# of building them), BEFORE_BIN (an earlier build's bin directory), RUNS
# (runs of each long command, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${BENCH_WORK:-/tmp/spelltools-bench}
build=${BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-5}

bench/install_missing.sh cmake g++ make python3 hyperfine fortunes \
  fortunes-min wamerican wamerican-huge aspell aspell-en

if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$BENCH_BIN
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPELLTOOLS_TESTS=OFF \
    >/dev/null
  cmake --build "$build" -j"$(nproc)" --target spellcheck spellcheck-small \
    dictsort >/dev/null
  bin=$build/bin
fi
mkdir -p "$work"
cc -O2 -o "$work/runstat" bench/runstat.c
printf 'int main() { return 0; }\n' >"$work/empty.cc"
c++ -O2 -o "$work/empty-cxx" "$work/empty.cc"

stamp=$(sha256sum bench/prepare_inputs.py | cut -d' ' -f1)
if [[ ! -f $work/inputs/.stamp || $(cat "$work/inputs/.stamp") != "$stamp" ]]; then
  python3 bench/prepare_inputs.py "$work/inputs"
  echo "$stamp" >"$work/inputs/.stamp"
fi
in=$work/inputs

# The dictionaries: the README's recipe (45k words), and the 37k, 75k and
# 300k shortest words of wamerican(-huge) without an apostrophe, in the
# checker's order.
d=$work/checker-dicts
mkdir -p "$d"/{d45,d37,d75,d300}
LC_ALL=C grep -x '[a-z]\{1,9\}' /usr/share/dict/words | "$bin/dictsort" -u \
  >"$d/d45/dict"
python3 - "$d" <<'EOF'
import sys
out = sys.argv[1]
def key(w):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in w)
def words(path):
    with open(path, "rb") as f:
        return [l.strip() for l in f
                if l.strip() and b"'" not in l and max(l.strip()) < 128]
def write(name, ws):
    ws = sorted(set(ws), key=key)
    with open(f"{out}/{name}/dict", "wb") as f:
        f.write(b"\n".join(ws) + b"\n")
small = sorted(words("/usr/share/dict/american-english"),
               key=lambda w: (len(w), key(w)))
huge = sorted(set(words("/usr/share/dict/american-english-huge")),
              key=lambda w: (len(w), key(w)))
write("d37", small[:37000])
write("d75", small[:75000])
write("d300", huge[:300000])
EOF
head -c 3000 "$in/prose-1mib.txt" | sed '$d' >"$d/d45/letter.txt"

# Mean wall time in ms of a command run in directory $1, by hyperfine.
mean_ms() {
  local dir=$1 n=$2
  shift 2
  (cd "$dir" && hyperfine -N -i -w 3 -r "$n" --export-json /tmp/ct.$$.json \
    "$@" >/dev/null 2>&1)
  python3 -c "import json;print('%.2f'%(json.load(open('/tmp/ct.$$.json'))['results'][0]['mean']*1000))"
}
ratio() { python3 -c "print('%.1f' % ($1 / $2))"; }
above() { python3 -c "print('%.2f' % ($1 - $2))"; }

echo "## Checker targets"
echo
echo "Machine: $(nproc) cores, $(uname -sr); load average $(cut -d' ' -f1 /proc/loadavg) at the start."
echo "Command: \`bench/checker_targets.sh\`${BEFORE_BIN:+ with BEFORE_BIN set to the build before the change}."
echo

# --- The letter --------------------------------------------------------------
dir=$d/d45
words=$(wc -l <"$dir/dict")
rm -f "$dir/dictdx"
(cd "$dir" && "$bin/spellcheck" letter.txt >/dev/null || true)
sh_ms=$(mean_ms "$dir" 300 'sh -c true')
ours=$(mean_ms "$dir" 300 "$bin/spellcheck letter.txt")
aspell=$(mean_ms "$dir" 300 "sh -c 'aspell list --lang=en <letter.txt'")
first=$(cd "$dir" && hyperfine -N -i -w 3 -r 100 --prepare 'rm -f dictdx' \
  --export-json /tmp/ct.$$.json "$bin/spellcheck letter.txt" >/dev/null 2>&1 &&
  python3 -c "import json;print('%.2f'%(json.load(open('/tmp/ct.$$.json'))['results'][0]['mean']*1000))")
small=$(cd "$dir" && rm -f dictdx && mean_ms "$dir" 300 "$bin/spellcheck-small letter.txt")
rm -f "$dir/dictdx"
(cd "$dir" && "$bin/spellcheck" letter.txt >/dev/null || true)
aspell_above=$(above "$aspell" "$sh_ms")  # aspell runs under its own sh
ours_above=$(above "$ours" "$sh_ms")
echo "### A $(wc -c <"$dir/letter.txt")-byte letter, README dict ($words words)"
echo
echo "| command | mean ms | ms above \`sh -c true\` |"
echo "|---|---:|---:|"
echo "| \`sh -c true\` | $sh_ms | 0 |"
echo "| \`spellcheck letter.txt\` (dictdx present) | $ours | $ours_above |"
echo "| \`spellcheck letter.txt\` (first run, builds dictdx) | $first | $(above "$first" "$sh_ms") |"
echo "| \`spellcheck-small letter.txt\` (dictdx present) | $small | $(above "$small" "$sh_ms") |"
echo "| \`sh -c 'aspell list --lang=en <letter.txt'\` | $aspell | $aspell_above |"
if [[ -n ${BEFORE_BIN:-} ]]; then
  before=$(mean_ms "$dir" 300 "$BEFORE_BIN/spellcheck letter.txt")
  echo "| earlier build: \`spellcheck letter.txt\` | $before | $(above "$before" "$sh_ms") |"
fi
echo
echo "aspell / spellcheck above start-up: $(ratio "$aspell_above" "$ours_above")x (target: 3x)."
echo

# --- Large texts -------------------------------------------------------------
echo "### 25 MB texts (mean of $runs runs, seconds)"
echo
echo "| dict | text | spellcheck | spellcheck-small | wc -w | aspell list | earlier spellcheck |"
echo "|---|---|---:|---:|---:|---:|---:|"
for dname in d37 d75 d300; do
  dir=$d/$dname
  n=$(wc -l <"$dir/dict")
  rm -f "$dir/dictdx"
  (cd "$dir" && "$bin/spellcheck" >/dev/null || true)
  for text in prose-25m random-25m; do
    t=$in/$text.txt
    s=$(mean_ms "$dir" "$runs" "$bin/spellcheck $t")
    sm=$(mean_ms "$dir" "$runs" "$bin/spellcheck-small $t")
    wc=-
    asp=-
    if [[ $dname == d37 ]]; then
      wc=$(mean_ms "$dir" "$runs" "wc -w $t")
      asp=$(mean_ms "$dir" "$runs" "sh -c 'aspell list --lang=en <$t'")
      wc=$(python3 -c "print('%.3f'%($wc/1000))")
      asp=$(python3 -c "print('%.3f'%($asp/1000))")
    fi
    bf=-
    if [[ -n ${BEFORE_BIN:-} ]]; then
      bf=$(mean_ms "$dir" "$runs" "$BEFORE_BIN/spellcheck $t")
      bf=$(python3 -c "print('%.3f'%($bf/1000))")
    fi
    echo "| $dname ($n words) | $text | $(python3 -c "print('%.3f'%($s/1000))") | $(python3 -c "print('%.3f'%($sm/1000))") | $wc | $asp | $bf |"
  done
done
echo

# --- Memory ------------------------------------------------------------------
echo "### Memory"
echo
dir=$d/d37
peak=$("$work/runstat" /dev/null "$dir" "$bin/spellcheck" "$in/prose-100mib.txt" |
  cut -d' ' -f2)
peak_small=$("$work/runstat" /dev/null "$dir" "$bin/spellcheck-small" \
  "$in/prose-100mib.txt" | cut -d' ' -f2)
echo "Peak RSS on 100 MiB of prose with the 37k dict: spellcheck ${peak:-?} KiB, spellcheck-small ${peak_small:-?} KiB (target: under 16 MB)."
echo
# The smallest `ulimit -v` (KiB) at which a command succeeds, by halving.
smallest_v() {
  local lo=0 hi=262144 mid
  while ((hi - lo > 64)); do
    mid=$(((lo + hi) / 2))
    if (ulimit -v "$mid" && "$@") >/dev/null 2>&1; then hi=$mid; else lo=$mid; fi
  done
  echo "$hi"
}
dir=$d/d45
expected=$(cd "$dir" && "$bin/spellcheck" letter.txt || true)
letter_ok() { [[ $(cd "$dir" && "$bin/spellcheck" letter.txt 2>&1) == "$expected" ]]; }
empty_ok() { "$work/empty-cxx"; }
echo "Smallest \`ulimit -v\` (KiB): the letter's exact output $(smallest_v letter_ok); an empty C++ program (\`int main() { return 0; }\`, g++ -O2) $(smallest_v empty_ok); \`sh -c true\` $(smallest_v sh -c true)."
rm -f /tmp/ct.$$.json
