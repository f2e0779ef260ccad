#!/bin/sh
# Emacs as a client of spellcheck-list: its ispell and flyspell, with
# ispell-program-name set to the built program, mark exactly the misspelt
# words of a short and of a large text and get the right word first from
# the pipe protocol (emacs_client_test.el). Skipped (status 77) where
# Emacs is not installed.
#
# Usage: emacs_client_test.sh SOURCE_DIR SPELLCHECK_LIST DICT
set -u
src=$1
program=$2
dict=$3
if ! command -v emacs >/dev/null 2>&1; then
  echo "emacs is not installed (Debian: apt-get install emacs-nox): skipped"
  exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# A home of its own, so that neither ~/.spellcheck-words nor ./dict there
# has a say; the dictionary comes from -d.
HOME=$work SPELLCHECK_DICT='' timeout 60 emacs --batch -Q \
  -l "$src/tests/emacs_client_test.el" "$program" "$dict" "$work" 2>&1
