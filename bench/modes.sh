#!/usr/bin/env bash
# spellcheck-list's modes on real files, side by side with cspell (9.8.0,
# its default settings, --gitignore) and `aspell list --mode=...`: for a
# folder of each kind of file copied from what Debian packages install on
# this machine (Python packages beside the standard library, the C
# headers of /usr/include, the Markdown and HTML files under
# /usr/share/doc, manual pages of section 1, the LaTeX sources of
# texlive-latex-base; and second sets of C headers and manual pages, not
# looked at while the rules were made), the distinct words (case
# folded) that each lists, the share of typos planted into comments,
# strings, docstrings and prose that each lists, and the time of a run
# (spellcheck-list's the median of 3). The typos are codespell's
# misspellings, planted one a line in place of their correct word; see
# bench/modes_bench.py. Prints a Markdown table; bench/RESULTS.md holds
# one.
#
# Usage: bench/modes.sh [BIN_DIR]
#   BIN_DIR   the built programs (default build/bin)
# Environment: MODES_WORK, the work directory (default
# /tmp/spelltools-modes).
# Needs (installed when missing, as root): codespell, aspell, aspell-en,
# git, texlive-latex-base, npm (for cspell, from the npm registry),
# Debian's /usr/bin/python3.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
bin=$(cd "${1:-build/bin}" && pwd)
work=${MODES_WORK:-/tmp/spelltools-modes}
dict=$bin/../share/spelltools/en_US.dict
[[ -x $bin/spellcheck-list && -f $dict ]] || {
  echo "no $bin/spellcheck-list or $dict; build first" >&2
  exit 2
}
bench/install_missing.sh codespell aspell aspell-en git texlive-latex-base
command -v npm >/dev/null || bench/install_missing.sh npm
mkdir -p "$work/cspell"
if [[ ! -x $work/cspell/node_modules/.bin/cspell ]]; then
  (cd "$work/cspell" && npm install --no-audit --no-fund cspell@9.8.0 >/dev/null)
fi
# No personal list of accepted words, no global git settings.
export HOME=$work
export LC_ALL=C.UTF-8
/usr/bin/python3 "$src/bench/modes_bench.py" "$work" "$bin/spellcheck-list" \
  "$work/cspell/node_modules/.bin/cspell" "$dict"
