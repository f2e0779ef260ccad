#!/usr/bin/env bash
# The accuracy of spellcheck-list's default mode beside the peers, on texts
# of this machine:
#
# - Planted case typos: in the fortune files (fortunes, fortunes-min), a
#   common word written in lower case replaced by the lower-case form of a
#   name or an abbreviation of the dictionary one edit away (`order` ->
#   `oder`, `warning` -> `waring`), and a word that begins a sentence with
#   its second letter made a capital too (`The` -> `THe`); one place for
#   each typo, chosen by a hash, and only typos that the text does not hold
#   already. Counted: how many each lister lists (`spellcheck-list -w`,
#   `aspell list`, `hunspell -l`, and a spellcheck-list given as BASE).
# - Words run together (bench/run_together_words.txt, the pairs that split
#   into two words of SCOWL's sizes up to 35): the share whose first
#   suggestion is the pair, through `spellcheck-list -a` and `aspell -a`.
#
# Usage: bench/accuracy.sh [BIN_DIR [BASE_BIN_DIR]]
# Environment: ACCURACY_WORK (default /tmp/spelltools-accuracy).
# Needs fortunes, fortunes-min, scowl, aspell, aspell-en, hunspell,
# hunspell-en-us, python3 (installed with apt-get when missing, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
base=${2:-}
work=${ACCURACY_WORK:-/tmp/spelltools-accuracy}
dict=$bin/../share/spelltools/en_US.dict
bench/install_missing.sh fortunes fortunes-min scowl aspell aspell-en \
  hunspell hunspell-en-us python3
rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C HOME=$work
unset XDG_CACHE_HOME

find /usr/share/games/fortunes -maxdepth 1 -type f ! -name '*.*' | sort |
  xargs cat | LC_ALL=C grep -av '[^ -~	]' >"$work/text" || true

python3 - "$dict" "$work" <<'PY'
import hashlib, re, sys
dict_path, work = sys.argv[1], sys.argv[2]
words = open(dict_path).read().split()
lower = set(w for w in words if w == w.lower())
# Folded forms that the dictionary spells only with capitals.
capital_only = set(w.lower() for w in words if w != w.lower()) - lower
text = open(work + "/text").read()
tokens = re.findall(r"[A-Za-z]+", text)
present = set(tokens)
letters = "abcdefghijklmnopqrstuvwxyz"
def edits(w):
    out = set()
    for i in range(len(w) + 1):
        for c in letters:
            out.add(w[:i] + c + w[i:])
        if i < len(w):
            out.add(w[:i] + w[i + 1:])
            for c in letters:
                out.add(w[:i] + c + w[i + 1:])
        if i + 1 < len(w):
            out.add(w[:i] + w[i + 1] + w[i] + w[i + 2:])
    out.discard(w)
    return out
counts = {}
for t in tokens:
    if t in lower and len(t) >= 3:
        counts[t] = counts.get(t, 0) + 1
plants = {}  # typo -> (correct word)
for w in sorted(counts, key=lambda w: (-counts[w], w))[:3000]:
    for v in sorted(edits(w)):
        if v in capital_only and v not in present and v not in plants and len(v) >= 2:
            plants[v] = w
            break
# Sentence starts: "The" -> "THe".
starts = sorted(set(m.group(1) for m in re.finditer(r"(?:^|[.!?] +)([A-Z][a-z]{2,})\b", text, re.M)))
for w in starts:
    v = w[0] + w[1].upper() + w[2:]
    if v not in present:
        plants[v] = w
# One occurrence of the correct word replaced for each typo.
out = text
for v, w in sorted(plants.items(), key=lambda kv: hashlib.md5(kv[0].encode()).hexdigest()):
    spots = [m.start() for m in re.finditer(r"\b%s\b" % re.escape(w), out)]
    if not spots:
        continue
    at = spots[int(hashlib.md5(v.encode()).hexdigest(), 16) % len(spots)]
    out = out[:at] + v + out[at + len(w):]
open(work + "/planted", "w").write(out)
with open(work + "/typos", "w") as f:
    for v in sorted(plants):
        if re.search(r"\b%s\b" % re.escape(v), out):
            f.write(v + "\n")
PY

listers=("spellcheck-list:$bin/spellcheck-list -w --dict=$dict"
  "aspell list:aspell list --lang=en_US"
  "hunspell -l:hunspell -d en_US -l")
# BASE with the dictionary it was built with.
[[ -n $base ]] && listers+=("spellcheck-list before:$base/spellcheck-list -w --dict=$base/../share/spelltools/en_US.dict")
# The typos of each kind: names and abbreviations in lower case, and a
# second capital.
grep -v '[A-Z]' "$work/typos" | sort -u >"$work/names" || true
grep '[A-Z]' "$work/typos" | sort -u >"$work/capitals" || true
names=$(wc -l <"$work/names")
capitals=$(wc -l <"$work/capitals")
echo "| lister | names and abbreviations in lower case (of $names) | a second capital (of $capitals) |"
echo "|---|---:|---:|"
for entry in "${listers[@]}"; do
  name=${entry%%:*}
  command=${entry#*:}
  $command <"$work/planted" | sort -u >"$work/listed" || true
  a=$(comm -12 "$work/names" "$work/listed" | wc -l)
  b=$(comm -12 "$work/capitals" "$work/listed" | wc -l)
  echo "| \`$name\` | $a ($((100 * a / names)) %) | $b ($((100 * b / capitals)) %) |"
done

# Words run together: the pairs of common words.
python3 - "$work" /usr/share/dict/scowl <<'PY'
import sys, glob
work, scowl = sys.argv[1], sys.argv[2]
common = set()
for s in (10, 20, 35):
    for f in glob.glob("%s/*-words.%d" % (scowl, s)):
        common.update(w.strip().lower() for w in open(f, encoding="latin-1"))
with open(work + "/pairs", "w") as out:
    for line in open("bench/run_together_words.txt"):
        if line.startswith("#") or not line.strip():
            continue
        typed, a, b = line.split()
        if a in common and b in common:
            out.write("%s %s %s\n" % (typed, a, b))
PY
sed 's/ .*//; s/^/^/' "$work/pairs" >"$work/pairs.in"
score() {
  awk -v pairs="$work/pairs" '
    BEGIN { while ((getline l < pairs) > 0) { split(l, p, " "); want[p[1]] = p[2] " " p[3]; n++ } }
    /^& / { w = $2; sub(/^[^:]*: /, ""); split($0, s, ", "); if (s[1] == want[w]) right++ }
    END { printf "%d of %d (%.0f %%)", right, n, 100 * right / n }'
}
echo
echo "| speller | words run together: first suggestion right |"
echo "|---|---:|"
echo "| \`spellcheck-list -a\` | $("$bin/spellcheck-list" -a --dict="$dict" <"$work/pairs.in" | score) |"
echo "| \`aspell -a\` | $(aspell -a --lang=en_US <"$work/pairs.in" | score) |"
if [[ -n $base ]]; then
  echo "| \`spellcheck-list -a\` before | $("$base/spellcheck-list" -a --dict="$base/../share/spelltools/en_US.dict" <"$work/pairs.in" | score) |"
fi
