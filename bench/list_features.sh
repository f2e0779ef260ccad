#!/usr/bin/env bash
# What spellcheck-list's accepted words and default skips cost and give,
# with the installed default dictionary:
#
# - the time of one run on a letter of 3,000 bytes, without and with a list
#   of 10,000 accepted words (--accept; wamerican words in a fixed shuffled
#   order, behind a comment line);
# - the throughput on 25 MB of the fortunes and of the copyright files
#   under /usr/share/doc (each repeated to 25 MB), by default and with
#   --strict (and, when BEFORE_BIN names an older build, its spellcheck-list
#   without options, for the speed before the skips);
# - the distinct words (case folded) listed on the texts as they are, by
#   default, with --strict, by `aspell list` and by `hunspell -l`.
#
# Usage: bench/list_features.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin)
# Environment:
#   LIST_FEATURES_WORK   work directory (default /tmp/spelltools-list-features)
#   BEFORE_BIN           the programs of an older build, to compare with
# Needs (installed with apt-get when missing, as root): fortunes, wamerican,
# aspell, aspell-en, hunspell, hunspell-en-us, python3, hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${LIST_FEATURES_WORK:-/tmp/spelltools-list-features}
dict=$bin/../share/spelltools/en_US.dict
[[ -x $bin/spellcheck-list && -f $dict ]] || {
  echo "no $bin/spellcheck-list or $dict; build first" >&2
  exit 2
}
bench/install_missing.sh fortunes wamerican aspell aspell-en hunspell \
  hunspell-en-us python3 hyperfine

rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C
# No personal list of accepted words: HOME is the work directory.
export HOME=$work
cp "$dict" "$work/en_US.dict"
cp "${dict}dx" "$work/en_US.dictdx"
cd "$work"

find /usr/share/games/fortunes -maxdepth 1 -type f ! -name '*.*' | sort |
  xargs cat >fortunes.raw
find /usr/share/doc -name copyright -type f | sort | xargs cat >copyright.raw
repeat_to() {  # repeat_to FILE BYTES OUT
  : >"$3"
  while (($(stat -c %s "$3") < $2)); do cat "$1" >>"$3"; done
  head -c "$2" "$3" >"$3.cut" && mv "$3.cut" "$3"
}
size=$((25 * 1000 * 1000))
repeat_to fortunes.raw $size fortunes.25mb
repeat_to copyright.raw $size copyright.25mb
head -c 3000 fortunes.raw >letter.txt
python3 - <<'PY'
import random
words = [w.strip() for w in open('/usr/share/dict/words', encoding='latin-1')]
words = sorted({w for w in words if w.isascii() and w.isalpha() and len(w) <= 29})
random.Random(1).shuffle(words)
with open('accept10k', 'w') as f:
    f.write('# the words of a project\n' + '\n'.join(words[:10000]) + '\n')
PY

list="$bin/spellcheck-list --dict=en_US.dict"
seconds() {  # seconds RUNS COMMAND: the mean of hyperfine, in seconds
  hyperfine -N -i -w 3 -r "$1" --export-json t.json "$2" >/dev/null 2>&1
  python3 -c 'import json; print(json.load(open("t.json"))["results"][0]["mean"])'
}

echo "| run on a 3,000-byte letter | ms |"
echo "|---|---:|"
for args in "letter.txt" "--accept=accept10k letter.txt"; do
  s=$(seconds 1000 "$list $args")
  printf '| `spellcheck-list %s` | %.2f |\n' "$args" "$(python3 -c "print($s*1000)")"
done
echo
echo "| 25 MB | default MB/s | --strict MB/s | before, MB/s |"
echo "|---|---:|---:|---:|"
for text in fortunes copyright; do
  row="| $text"
  for args in "" "--strict"; do
    s=$(seconds 10 "$list $args $text.25mb")
    row+=" | $(python3 -c "print(f'{25/$s:.1f}')")"
  done
  if [[ -n ${BEFORE_BIN:-} ]]; then
    s=$(seconds 10 "$BEFORE_BIN/spellcheck-list --dict=en_US.dict $text.25mb")
    row+=" | $(python3 -c "print(f'{25/$s:.1f}')")"
  else
    row+=" | "
  fi
  echo "$row |"
done
echo
echo "| distinct words listed | default | --strict | aspell list | hunspell -l |"
echo "|---|---:|---:|---:|---:|"
# The listers' status says that words were found: not a failure here.
distinct() { tr A-Z a-z | sort -u | wc -l; }
for text in fortunes copyright; do
  d=$({ $list -uw "$text.raw" || true; } | distinct)
  s=$({ $list --strict -uw "$text.raw" || true; } | distinct)
  a=$({ aspell -d en_US list <"$text.raw" || true; } | distinct)
  h=$({ hunspell -d en_US -l <"$text.raw" 2>/dev/null || true; } | distinct)
  echo "| $text ($(stat -c %s "$text.raw") bytes) | $d | $s | $a | $h |"
done
